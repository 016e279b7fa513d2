#pragma once

#include "common/Result.h"

#include <QComboBox>

namespace selvaro {

// An editable drop-down list: the operator may pick an item or type any text.
class ComboBox final : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    // The text in the edit field.
    QString Text() const { return currentText(); }
    void SetText(const QString& text) { setEditText(text); }

    int ListCount() const { return count(); }
    int ListIndex() const { return currentIndex(); }
    // Selects item `index` (its text becomes Text); -1 selects nothing.
    Status SetListIndex(int index);

    void AddItem(const QString& text) { addItem(text); }
    void AddItems(const QStringList& texts) { addItems(texts); }
    Status RemoveItem(int index);
};

} // namespace selvaro
