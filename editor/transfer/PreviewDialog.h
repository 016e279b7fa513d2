#pragma once

#include "editor/transfer/TransferDialogs.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QTableWidget;

namespace selvaro {

// The first rows of a file, and a choice (code page or encoding) that reads
// them again, before anything is written.
class PreviewDialog final : public QDialog
{
    Q_OBJECT

public:
    // `choices`: the names in the box and the value each stands for.
    PreviewDialog(QWidget* parent, const QString& title, const QString& choiceLabel, const QStringList& choices,
                  int initial, std::function<Result<PreviewTable>(int)> source);

    int Choice() const;

private:
    void Reload();

    std::function<Result<PreviewTable>(int)> m_source;
    QComboBox* m_choice;
    QLabel* m_message;
    QTableWidget* m_table;
    QDialogButtonBox* m_buttons;
};

} // namespace selvaro
