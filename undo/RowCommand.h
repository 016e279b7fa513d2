#pragma once

#include "undo/CatalogCommand.h"
#include "catalog/CatalogRows.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace selvaro {

// One movie's row before and after a change, every column as stored: an
// added movie has no row before, a deleted one none after. Undo puts the row
// back exactly as it was, under its own row id, so a deleted movie returns to
// its place in table order; redo does the change again. Either refuses,
// naming the movie, when the row no longer holds what this change left
// there: another program changed it since, and its change is kept.
class RowCommand final : public CatalogCommand
{
public:
    struct Change
    {
        QStringList columns; // every column of mov, in table order
        qint64 rowid = 0;
        QString title;       // the movie as the operator knows it
        std::optional<StoredRow> before;
        std::optional<StoredRow> after;
    };

    RowCommand(const QString& text, CatalogAccess catalog, Change change);

    Status Revert() override;
    Status Apply() override;

private:
    Status Replace(const std::optional<StoredRow>& expected, const std::optional<StoredRow>& wanted,
                   const QString& verb);

    CatalogAccess m_catalog;
    Change m_change;
};

// Reads what RowCommand needs of one row: the columns and the row as it is
// now (none when it is gone).
Result<std::optional<StoredRow>> CurrentRow(const CatalogConnection& catalog, qint64 rowid);

} // namespace selvaro
