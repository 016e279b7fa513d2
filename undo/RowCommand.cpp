/*
 * Undoes and redoes a change of one movie's row. In one transaction, it checks that the row still
 * holds what the other direction left there, then deletes, re-adds or rewrites it. Revert and
 * Apply only swap which of the before and after rows is expected and which is wanted. CurrentRow
 * is the same read that Replace checks against.
 */
#include "undo/RowCommand.h"

#include "catalog/CatalogTransaction.h"

namespace selvaro {

RowCommand::RowCommand(const QString& text, CatalogAccess catalog, Change change)
    : CatalogCommand(text), m_catalog(std::move(catalog)), m_change(std::move(change))
{
}

Status RowCommand::Revert()
{
    return Replace(m_change.after, m_change.before, QStringLiteral("撤销"));
}

Status RowCommand::Apply()
{
    return Replace(m_change.before, m_change.after, QStringLiteral("重做"));
}

Result<std::optional<StoredRow>> CurrentRow(const CatalogConnection& catalog, qint64 rowid)
{
    return FetchRow(catalog, rowid);
}

Status RowCommand::Replace(const std::optional<StoredRow>& expected, const std::optional<StoredRow>& wanted,
                           const QString& verb)
{
    const Result<CatalogConnection*> opened = StepCatalog(m_catalog, verb);
    if (!opened)
        return opened.failure();
    CatalogConnection* const catalog = opened.value();

    // The check and the change in one transaction: no other program can
    // slip its change in between.
    auto transaction = CatalogTransaction::Begin(*catalog);
    if (!transaction)
        return transaction.failure();
    const Result<std::optional<StoredRow>> current = FetchRow(*catalog, m_change.rowid);
    if (!current)
        return current.failure();
    // Both sides are optional, and having no row now matches expecting none. So a movie is only
    // re-added while its row id is still free.
    if (current.value() != expected)
        return ChangedMeanwhileFailure(m_change.title, verb);

    // Starts as Done so that the append branch, which reports through its own Result, passes the
    // checks below.
    Result<WriteOutcome> written = WriteOutcome::Done;
    // Nothing wanted means this direction leaves no row, so the row is removed.
    if (!wanted) {
        written = RemoveRow(*catalog, m_change.rowid);
    } else if (!expected) {
        const Result<std::vector<qint64>> added = AppendRows(*catalog, m_change.columns, {*wanted}, RowIds::Keep);
        if (!added)
            return added.failure();
    } else {
        // Both rows are present, so every column is written, pairing each column name with the
        // wanted value at the same index.
        std::vector<ColumnValue> values;
        for (qsizetype column = 0; column < m_change.columns.size(); ++column)
            values.push_back(ColumnValue{m_change.columns[column], wanted->values[std::size_t(column)]});
        written = UpdateRow(*catalog, m_change.rowid, values);
    }
    if (!written)
        return written.failure();
    // A write that did not come back Done is refused, and the function returns before Commit.
    if (written.value() != WriteOutcome::Done)
        return Failure{ChangedMeanwhile, QStringLiteral("[%1]电影记录没有改动，不能%2").arg(m_change.title, verb)};
    return transaction.value().Commit();
}

} // namespace selvaro
