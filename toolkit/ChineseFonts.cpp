/*
 * Picks the font family for Chinese text once, on the first call, and keeps it for the life of the
 * program. The listed families are tried in order, then the first installed Simplified Chinese
 * family. SongtiFont builds a normal-weight font of the asked size in that family, or in the
 * default family when none is found.
 */
#include "toolkit/ChineseFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace selvaro {

namespace {

QString songtiFamily()
{
    static const QString family = [] {
        const QStringList preferred = {
            QStringLiteral("宋体"),
            QStringLiteral("SimSun"),
            QStringLiteral("NSimSun"),
            QStringLiteral("Noto Sans Mono CJK SC"),
            QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Noto Serif CJK SC"),
        };
        for (const QString& candidate : preferred)
            if (QFontDatabase::hasFamily(candidate))
                return candidate;
        // Empty when no Simplified Chinese font is installed; SongtiFont then leaves the default
        // family.
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        return chinese.isEmpty() ? QString() : chinese.first();
    }();
    return family;
}

} // namespace

QFont SongtiFont(int pointSize)
{
    QFont font;
    const QString family = songtiFamily();
    if (!family.isEmpty())
        font.setFamilies({family});
    font.setPointSize(pointSize);
    font.setWeight(QFont::Normal);
    // PreferMatch asks font matching to favour the exact family over its default preferences.
    font.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
    return font;
}

} // namespace selvaro
