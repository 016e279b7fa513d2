#include "cli/HelpLayout.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace selvaro::cli {

namespace {

bool isWide(QChar c)
{
    const char16_t u = c.unicode();
    // CJK, Hangul, full-width forms (not the half-width ones) and the
    // surrogates of the ideographs beyond the BMP.
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
           || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
           || (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate();
}

// Chinese punctuation that must not begin a line.
bool closes(QChar c)
{
    return QStringLiteral("，。；：、！？）」』】》”’").contains(c);
}

// Chinese punctuation that must not end a line.
bool opens(QChar c)
{
    return QStringLiteral("（「『【《“‘").contains(c);
}

// A description cut into the pieces a line may break between: a run of
// Latin text without spaces, one space, or one wide character.
std::vector<QString> pieces(const QString& text)
{
    std::vector<QString> result;
    QString latin;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || isWide(c)) {
            if (!latin.isEmpty())
                result.push_back(std::exchange(latin, QString()));
            QString piece(c);
            if (c.isHighSurrogate() && i + 1 < text.size())
                piece += text.at(++i);
            result.push_back(piece);
        } else {
            latin += c;
        }
    }
    if (!latin.isEmpty())
        result.push_back(latin);
    return result;
}

QStringList wrap(const QString& text, int width)
{
    QStringList lines;
    QString line;
    int used = 0;
    const std::vector<QString> all = pieces(text);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString& piece = all[i];
        if (piece.at(0).isSpace()) {
            if (used > 0 && used + 1 <= width) {
                line += piece;
                used += 1;
            }
            continue;
        }
        const int pieceWidth = DisplayWidth(piece);
        // Closing punctuation hangs on the line it closes.
        const bool fits = used + pieceWidth <= width || (closes(piece.at(0)) && used > 0);
        if (!fits && used > 0) {
            // An opening bracket goes down with what it opens.
            QString carried;
            while (!line.isEmpty() && opens(line.back())) {
                carried.prepend(line.back());
                line.chop(1);
            }
            lines << line.trimmed();
            line = carried;
            used = DisplayWidth(carried);
        }
        line += piece;
        used += pieceWidth;
    }
    if (!line.trimmed().isEmpty() || lines.isEmpty())
        lines << line.trimmed();
    return lines;
}

bool isEntry(const QString& line)
{
    return line.startsWith(QLatin1String("  ")) && line.size() > 2 && !line.at(2).isSpace();
}

// The column the descriptions begin at: after the names and their padding.
// Qt pads every entry's names to one width and adds a space; an entry
// shorter than the longest shows it as a run of two spaces or more.
qsizetype descriptionColumn(const QStringList& lines)
{
    qsizetype column = -1;
    for (const QString& line : lines) {
        if (!isEntry(line))
            continue;
        const qsizetype gap = line.indexOf(QLatin1String("  "), 2);
        if (gap < 0)
            continue;
        qsizetype start = gap;
        while (start < line.size() && line.at(start) == QLatin1Char(' '))
            ++start;
        // The longest names have a single space after them; a double
        // space found there lies inside the description, further right.
        column = column < 0 ? start : qMin(column, start);
    }
    return column;
}

} // namespace

int DisplayWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            continue;
        width += isWide(c) ? 2 : 1;
    }
    return width;
}

QString FitHelpToTerminal(const QString& qtHelp, int columns)
{
    const QStringList lines = qtHelp.split(QLatin1Char('\n'));
    qsizetype column = descriptionColumn(lines);
    if (column > columns / 2)
        return qtHelp;
    if (column < 0)
        column = columns; // prose only
    const QString indent(column, QLatin1Char(' '));
    const int width = columns - int(column) - 2; // room for hanging punctuation
    QStringList result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!isEntry(line) || line.size() <= column) {
            // A line of prose (the usage's description) wraps at the edge.
            if (!line.startsWith(QLatin1Char(' ')) && DisplayWidth(line) > columns)
                result << wrap(line, columns - 2);
            else
                result << line;
            continue;
        }
        // Qt's own continuation lines joined again: where Qt broke at a
        // space it dropped it; where it found none it cut, dropping nothing.
        QString names = line.left(column);
        QString description = line.mid(column);
        QString piece = description;
        while (i + 1 < lines.size() && lines[i + 1].startsWith(indent) && lines[i + 1].size() > column
               && !lines[i + 1].at(column).isSpace()) {
            const QString next = lines[++i].mid(column);
            description += (piece.contains(QLatin1Char(' ')) ? QStringLiteral(" ") : QString()) + next;
            piece = next;
        }
        const QStringList wrapped = wrap(description, width);
        result << names + wrapped.first();
        for (qsizetype k = 1; k < wrapped.size(); ++k)
            result << indent + wrapped[k];
    }
    return result.join(QLatin1Char('\n'));
}

} // namespace selvaro::cli
