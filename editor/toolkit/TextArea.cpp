/*
 * A wrapping multi-line box that hands out CR LF line breaks and holds plain LF inside.
 */
#include "TextArea.h"

namespace selvaro {

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
}

QString TextArea::Text() const
{
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void TextArea::SetText(const QString& text)
{
    QString plain = text;
    // CR LF is replaced first, so it becomes one break rather than two; a lone CR then becomes LF
    // too.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(plain);
}

} // namespace selvaro
