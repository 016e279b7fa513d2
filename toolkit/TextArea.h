#pragma once

#include "toolkit/TextBox.h"

#include <QPlainTextEdit>

namespace selvaro {

// A text box of several lines with a vertical scroll bar. Its text comes and
// goes with CR LF line breaks, as the catalog stores them; Tab moves on to the
// next control instead of typing a tab.
class TextArea final : public QPlainTextEdit, public TextBox
{
    Q_OBJECT
public:
    explicit TextArea(QWidget* parent = nullptr);

    QString Text() const override;
    void SetText(const QString& text) override;
    QWidget& Widget() override { return *this; }
};

} // namespace selvaro
