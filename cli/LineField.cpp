/*
 * Turns each control, line-separator or paragraph-separator character into a space and keeps every
 * other character.
 */
#include "cli/LineField.h"

namespace selvaro::cli {

QString LineField(QString text)
{
    for (QChar& c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace selvaro::cli
