/*
 * Turns a movie title into a file name stem the media server's Windows share accepts, and numbers
 * the names tried for one stem. PictureBaseName collapses refused characters and spaces, cuts the
 * result to MaxPictureNameBytes of UTF-8, and trims dots and spaces from both ends. It also
 * escapes reserved device names. PictureFileName appends the attempt number.
 */
#include "video/PictureName.h"

#include <QStringList>

namespace selvaro {

namespace {

bool forbidden(char32_t c)
{
    // C0 controls, DEL and the C1 range up to 0x9F.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    switch (c) {
    case U'\\':
    case U'/':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|':
        return true;
    default:
        return false;
    }
}

// Windows refuses these as names whatever follows the first dot.
bool reservedName(const QString& name)
{
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList reserved = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                         QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (reserved.contains(stem))
        return true;
    // Matches COM0 to COM9 and LPT0 to LPT9 at exactly four characters; "COM10" is allowed.
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
           && stem.at(3) >= QLatin1Char('0') && stem.at(3) <= QLatin1Char('9');
}

QString trimmedEnds(QString name)
{
    const auto strip = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('.'); };
    qsizetype start = 0;
    while (start < name.size() && strip(name.at(start)))
        ++start;
    qsizetype end = name.size();
    while (end > start && strip(name.at(end - 1)))
        --end;
    return name.sliced(start, end - start);
}

} // namespace

QString PictureBaseName(const QString& title)
{
    QString name;
    bool space = false;
    for (const char32_t c : title.toUcs4()) {
        // Runs of spaces, and of characters a share refuses, become one space.
        if (forbidden(c) || QChar::isSpace(c)) {
            space = true;
            continue;
        }
        // A run before the first kept character adds nothing, and a run at the end is never
        // appended, so "  A:*B  " gives "A B".
        if (space && !name.isEmpty())
            name.append(QLatin1Char(' '));
        space = false;
        name.append(QString::fromUcs4(&c, 1));
    }
    // Cut whole characters (a surrogate pair is one) to the byte budget.
    qsizetype bytes = 0;
    qsizetype keep = 0;
    for (qsizetype i = 0; i < name.size();) {
        // For example, a title of Chinese characters at 3 bytes each keeps 66 of them (198 bytes),
        // since a 67th would reach 201.
        const qsizetype width = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const qsizetype utf8 = name.sliced(i, width).toUtf8().size();
        if (bytes + utf8 > MaxPictureNameBytes)
            break;
        bytes += utf8;
        i += width;
        keep = i;
    }
    // Trimming comes after the cut, because the cut can leave a space or dot at the end.
    name = trimmedEnds(name.left(keep));
    if (name.isEmpty())
        return QStringLiteral("影片");
    // "NUL" becomes "NUL_", whose stem is no longer reserved.
    if (reservedName(name))
        name.append(QLatin1Char('_'));
    return name;
}

QString PictureFileName(const QString& baseName, int attempt)
{
    // Attempt 1, and any number below it, gives the bare name; attempt 3 gives "name (3).jpg".
    if (attempt <= 1)
        return baseName + QStringLiteral(".jpg");
    return QStringLiteral("%1 (%2).jpg").arg(baseName).arg(attempt);
}

} // namespace selvaro
