/*
 * Maps a CSV header row to column names. Each field is trimmed and matched to one of the seven
 * known columns, by English name in any case or by its Chinese caption, and is otherwise kept as
 * typed. Each name is then checked against row-id names and earlier columns. Names neither known
 * nor in existing go into added. The header is refused unless at least one field matched a known
 * column.
 */
#include "csv/CsvHeader.h"

#include <algorithm>
#include <cerrno>

namespace selvaro {

namespace {

struct KnownColumn
{
    const char* name;
    const char16_t* caption;
};

// The order here is the table order catalogCsvColumns returns.
constexpr KnownColumn Known[] = {
    {"type", u"类型"}, {"ul", u"电影文件"}, {"name", u"片名"}, {"man", u"演员"},
    {"page", u"图片"}, {"date", u"收录日期"}, {"note", u"简介"},
};

} // namespace

QStringList catalogCsvColumns()
{
    QStringList names;
    for (const KnownColumn& column : Known)
        names.append(QLatin1String(column.name));
    return names;
}

Result<CsvHeaderColumns> MatchCsvHeader(const CsvRecord& header, const QStringList& existing)
{
    QStringList columns;
    QStringList added;
    bool anyKnown = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        // A NULL field counts as empty and fails like a blank one; column numbers in messages are
        // 1-based.
        const QString name = header[i].value_or(QString()).trimmed();
        if (name.isEmpty())
            return Failure{EINVAL, QStringLiteral("表头（第 1 行）第 %1 列没有列名").arg(i + 1)};
        QString column = name;
        for (const KnownColumn& known : Known) {
            if (name.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0 ||
                name == QString::fromUtf16(known.caption)) {
                column = QLatin1String(known.name);
                anyKnown = true;
                break;
            }
        }
        // The comparison ignores case; the message quotes the name as typed.
        for (const char* rowid : {"rowid", "oid", "_rowid_"})
            if (column.compare(QLatin1String(rowid), Qt::CaseInsensitive) == 0)
                return Failure{EINVAL, QStringLiteral("表头（第 1 行）第 %1 列 “%2” 是行号的名字，不能作为目录的列"
                                                      "（它会遮住各行的行号，目录从此无法打开）")
                                           .arg(i + 1)
                                           .arg(name)};
        // Duplicates are found after mapping, so 片名 and NAME in one header collide.
        for (const QString& earlier : columns)
            if (earlier.compare(column, Qt::CaseInsensitive) == 0)
                return Failure{EINVAL, QStringLiteral("表头（第 1 行）中列 “%1” 出现了两次").arg(name)};
        // A header Rating with existing rating is not added and keeps its typed spelling.
        const bool known = catalogCsvColumns().contains(column)
                           || std::any_of(existing.begin(), existing.end(), [&](const QString& present) {
                                  return present.compare(column, Qt::CaseInsensitive) == 0;
                              });
        if (!known)
            added.append(column);
        columns.append(column);
    }
    if (!anyKnown)
        return Failure{EINVAL, QStringLiteral("第 1 行不是目录的表头：应有 type、ul、name、man、page、date、note "
                                              "（或 类型、电影文件、片名、演员、图片、收录日期、简介）中的列")};
    return CsvHeaderColumns{columns, added};
}

Failure NewCsvColumnsFailure(const QStringList& added)
{
    return Failure{EINVAL, QStringLiteral("表头（第 1 行）中的列 %1 既不是目录的七列（type、ul、name、man、page、date、note），"
                                          "目录中也没有；可能是拼写错误。没有导入任何电影")
                               .arg(added.join(QStringLiteral("、")))};
}

} // namespace selvaro
