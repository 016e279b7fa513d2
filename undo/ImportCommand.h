#pragma once

#include "undo/CatalogCommand.h"
#include "catalog/CatalogRows.h"

#include <QStringList>

#include <vector>

namespace selvaro {

// The movies one import added, as the catalog holds them.
struct ImportedRows
{
    QStringList columns; // every column of mov when the import ended
    std::vector<StoredRow> rows;
};

// Reads back the rows an import added, by their row ids.
Result<ImportedRows> ReadImportedRows(const CatalogConnection& catalog, const std::vector<qint64>& rowids);

// The movies one import added, every column as stored. Undo removes them
// all, redo puts them back under their own row ids, each in one transaction.
// Either refuses, naming the movie, when another program changed one of them
// since (or took its row id): that program's change is kept.
class ImportCommand final : public CatalogCommand
{
public:
    ImportCommand(const QString& text, CatalogAccess catalog, ImportedRows imported);

    Status Revert() override;
    Status Apply() override;

private:
    // Takes the rows away (`present`: they are there as the import left
    // them) or puts them back (they are not there).
    Status Replace(bool present, const QString& verb);
    QString TitleOf(const StoredRow& row) const;

    CatalogAccess m_catalog;
    QStringList m_columns;
    std::vector<StoredRow> m_rows;
};

} // namespace selvaro
