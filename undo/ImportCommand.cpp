/*
 * Undoes and redoes an import by removing or re-adding its rows inside one catalog transaction.
 * Each row is first checked against what the import left. ReadImportedRows takes the snapshot
 * after the import, and the command keeps its columns and rows. Replace checks every row before
 * writing any and returns before Commit on the first failure or refusal. TitleOf picks the movie's
 * name out of a row to word a refusal.
 */
#include "undo/ImportCommand.h"

#include "catalog/CatalogTransaction.h"

namespace selvaro {

ImportCommand::ImportCommand(const QString& text, CatalogAccess catalog, ImportedRows imported)
    : CatalogCommand(text), m_catalog(std::move(catalog)), m_columns(std::move(imported.columns)),
      m_rows(std::move(imported.rows))
{
}

QString ImportCommand::TitleOf(const StoredRow& row) const
{
    // The name column is found by a case-insensitive match. Columns without one, or a row too
    // short to reach it, give an empty title.
    for (qsizetype column = 0; column < m_columns.size(); ++column)
        if (m_columns[column].compare(QLatin1String("name"), Qt::CaseInsensitive) == 0
            && std::size_t(column) < row.values.size())
            return row.values[std::size_t(column)].toText();
    return QString();
}

Status ImportCommand::Revert()
{
    return Replace(true, QStringLiteral("撤销"));
}

Status ImportCommand::Apply()
{
    return Replace(false, QStringLiteral("重做"));
}

Status ImportCommand::Replace(bool present, const QString& verb)
{
    const Result<CatalogConnection*> opened = StepCatalog(m_catalog, verb);
    if (!opened)
        return opened.failure();
    CatalogConnection& catalog = *opened.value();
    // The check and the change in one transaction: no other program can
    // slip its change in between.
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    for (const StoredRow& row : m_rows) {
        const Result<std::optional<StoredRow>> current = FetchRow(catalog, row.rowid);
        if (!current)
            return current.failure();
        // On undo, every row must still equal the stored one. On redo, no row may exist under that
        // id, because AppendRows puts each row back under its own row id.
        if (present ? current.value() != row : current.value().has_value())
            return ChangedMeanwhileFailure(TitleOf(row), verb);
    }
    // Every row is checked before any is written, so a refusal in the loop above writes nothing.
    if (present) {
        for (const StoredRow& row : m_rows) {
            const Result<WriteOutcome> removed = RemoveRow(catalog, row.rowid);
            if (!removed)
                return removed.failure();
            // A removal that did not come back Done counts as a change by another program.
            if (removed.value() != WriteOutcome::Done)
                return ChangedMeanwhileFailure(TitleOf(row), verb);
        }
    } else if (const auto added = AppendRows(catalog, m_columns, m_rows, RowIds::Keep); !added) {
        return added.failure();
    }
    return transaction.value().Commit();
}

Result<ImportedRows> ReadImportedRows(const CatalogConnection& catalog, const std::vector<qint64>& rowids)
{
    ImportedRows imported;
    const Result<QStringList> columns = CatalogColumns(catalog);
    if (!columns)
        return columns.failure();
    imported.columns = columns.value();
    // Row ids that no longer fetch a row are skipped, so rows may end up shorter than rowids. The
    // columns are read as the catalog has them now.
    imported.rows.reserve(rowids.size());
    for (const qint64 rowid : rowids) {
        const Result<std::optional<StoredRow>> row = FetchRow(catalog, rowid);
        if (!row)
            return row.failure();
        if (row.value())
            imported.rows.push_back(std::move(*row.value()));
    }
    return imported;
}

} // namespace selvaro
