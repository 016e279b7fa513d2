/*
 * A single-line QLineEdit that serves as a TextBox, its Text and SetText mapping straight onto the
 * line edit's own text.
 */
#pragma once

#include "TextBox.h"

#include <QLineEdit>

namespace selvaro {

// A single-line text box.
class TextLine final : public QLineEdit, public TextBox
{
    Q_OBJECT
public:
    explicit TextLine(QWidget* parent = nullptr);

    QString Text() const override { return text(); }
    void SetText(const QString& value) override { setText(value); }
    QWidget& Widget() override { return *this; }
};

} // namespace selvaro
