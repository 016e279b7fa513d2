#include "toolkit/TextArea.h"

#include <QTextDocument>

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
    // toPlainText() would also turn no-break spaces into plain ones, changing
    // a text the operator never touched; only the line breaks are mapped.
    QString text = document()->toRawText();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xfdd0: // the document's frame marks
        case 0xfdd1:
            c = QLatin1Char('\n');
            break;
        default:
            break;
        }
    }
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void TextArea::SetText(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(plain);
}

} // namespace selvaro
