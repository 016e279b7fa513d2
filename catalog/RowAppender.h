#pragma once

#include "catalog/CatalogStore.h"
#include "catalog/StoredValue.h"

#include <QStringList>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selvaro {

enum class RowIds {
    Assign, // SQLite gives each new row the next row id
    Keep    // each row keeps StoredRow::rowid (restoring removed rows)
};

// Appends rows to mov one by one through one prepared statement, for imports
// of any size and for restoring removed rows. The caller holds a
// CatalogTransaction around it, so all the rows land together or none do.
// A row that the catalog's triggers drop fails with a message saying so.
class RowAppender
{
public:
    // `columns` name the values of every row, in order; they must exist in mov.
    // Columns not named take their defaults.
    RowAppender(CatalogConnection& catalog, const QStringList& columns, RowIds ids = RowIds::Assign);

    // With RowIds::Assign.
    Status Append(const std::vector<StoredValue>& values);
    // The same for a row of UTF-8 texts, nullopt for NULL; the bytes are
    // stored as they are.
    Status AppendTexts(std::span<const std::optional<std::string_view>> texts);
    // With RowIds::Keep: the row under its own row id.
    Status Append(const StoredRow& row);

    qint64 Added() const { return m_added; }
    // The row id of the row appended last.
    qint64 LastRowId() const { return m_lastRowId; }

private:
    template <typename Bind>
    Status append(RowIds ids, qsizetype width, Bind&& bind);

    CatalogConnection& m_catalog;
    std::string m_sql;
    RowIds m_ids;
    qsizetype m_width;
    qint64 m_added = 0;
    qint64 m_lastRowId = 0;
};

} // namespace selvaro
