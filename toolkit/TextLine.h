#pragma once

#include "toolkit/TextBox.h"

#include <QLineEdit>

namespace selvaro {

// A single-line text box.
class TextLine final : public QLineEdit, public TextBox
{
    Q_OBJECT
public:
    explicit TextLine(QWidget* parent = nullptr);

    QString Text() const override { return text(); }
    // Shows the text from its start: of a long path, the share and folders.
    void SetText(const QString& value) override
    {
        setText(value);
        setCursorPosition(0);
    }
    QWidget& Widget() override { return *this; }
};

} // namespace selvaro
