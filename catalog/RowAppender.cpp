/*
 * Prepares, once in the constructor, one INSERT into mov, then runs it per row through append,
 * which every public Append shares. Each run opens the catalog state, checks the row against what
 * the statement was built for, binds the values through the caller's lambda, and counts only rows
 * that really went in.
 */
#include "catalog/RowAppender.h"

#include "catalog/CatalogState.h"
#include "catalog/SqliteStatement.h"

namespace selvaro {

RowAppender::RowAppender(CatalogConnection& catalog, const QStringList& columns, RowIds ids)
    : m_catalog(catalog), m_ids(ids), m_width(columns.size())
{
    QStringList names;
    // With Keep, the first name is the row id column that the catalog state reports, so
    // Append(const StoredRow&) binds the row id first; when the state cannot be opened, that name
    // is left out.
    if (ids == RowIds::Keep)
        if (const auto state = openState(catalog))
            names.append(state.value()->rowid);
    for (const QString& column : columns)
        names.append(quotedIdentifier(column));
    // Two columns with Keep give three names and three ? marks. Assign with no columns gives no
    // names, and the row takes every default.
    m_sql = sqlText(names.isEmpty() ? QStringLiteral("INSERT INTO mov DEFAULT VALUES")
                                    : QStringLiteral("INSERT INTO mov (%1) VALUES (%2)")
                                          .arg(names.join(QLatin1String(", ")),
                                               QStringList(names.size(), QStringLiteral("?")).join(QLatin1String(", "))));
}

template <typename Bind>
Status RowAppender::append(RowIds ids, qsizetype width, Bind&& bind)
{
    const auto state = openState(m_catalog);
    if (!state)
        return state.failure();
    if (ids != m_ids) // the statement's first parameter is the row id, or not
        return state.value()->failure(SQLITE_MISUSE, QStringLiteral("第 %1 行的行号与添加方式不符").arg(m_added + 1));
    // m_width counts only the named columns, so a Keep row of two values passes with width 2 even
    // though it binds three parameters.
    if (width != m_width)
        return state.value()->failure(SQLITE_MISUSE, QStringLiteral("第 %1 行有 %2 个值，应为 %3 个")
                                                         .arg(m_added + 1)
                                                         .arg(width)
                                                         .arg(m_width));
    const Result<int> inserted = state.value()->execute(m_sql, std::forward<Bind>(bind));
    if (!inserted)
        return inserted.failure();
    // A successful run that inserted no row means a trigger ignored it; counting it would make
    // Added overstate what the file holds.
    if (inserted.value() == 0)
        return state.value()->failure(SQLITE_CONSTRAINT,
                                      QStringLiteral("目录的触发器忽略了第 %1 行，没有添加任何一行").arg(m_added + 1));
    m_lastRowId = sqlite3_last_insert_rowid(state.value()->handle.get());
    // The failure messages use m_added + 1 as the 1-based number of the row being appended.
    ++m_added;
    return Succeeded();
}

Status RowAppender::Append(const std::vector<StoredValue>& values)
{
    return append(RowIds::Assign, qsizetype(values.size()), [&](Binder& bind) {
        for (const StoredValue& value : values)
            bind.value(value);
    });
}

Status RowAppender::AppendTexts(std::span<const std::optional<std::string_view>> texts)
{
    return append(RowIds::Assign, qsizetype(texts.size()), [&](Binder& bind) {
        for (const std::optional<std::string_view>& text : texts)
            bind.utf8(text);
    });
}

Status RowAppender::Append(const StoredRow& row)
{
    return append(RowIds::Keep, qsizetype(row.values.size()), [&](Binder& bind) {
        bind.number(row.rowid);
        for (const StoredValue& value : row.values)
            bind.value(value);
    });
}

} // namespace selvaro
