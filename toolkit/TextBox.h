#pragma once

#include <QString>

class QWidget;

namespace selvaro {

// What the editor asks of every text box, single-line or not: its text with
// line breaks as CR LF, whatever the widget keeps inside.
class TextBox
{
public:
    virtual ~TextBox() = default;

    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;

    virtual QWidget& Widget() = 0;
};

} // namespace selvaro
