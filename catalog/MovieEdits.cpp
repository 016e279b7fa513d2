// The three edits of a movie. Only the seven known columns are named, so
// further columns of mov keep their values. Overwrite and remove change the
// row with the movie's row id, in one transaction (ChangeOneRow): a missing
// row and a write that the catalog's triggers ignored are told apart.
#include "catalog/CatalogState.h"
#include "catalog/CatalogTransaction.h"
#include "catalog/MovieTexts.h"
#include "catalog/RowChange.h"

namespace selvaro {

namespace {

Binder& bindRecord(Binder& bind, const MovieRecord& record)
{
    return bind.text(record.type).text(record.ul).text(record.name).text(record.man).text(record.page).text(record.date).text(
        record.note);
}

// Done when the statement changed a row, NoRowChanged when the catalog's
// triggers dropped the change.
Result<WriteOutcome> rowsChanged(const Result<int>& changed)
{
    if (!changed)
        return changed.failure();
    return changed.value() > 0 ? WriteOutcome::Done : WriteOutcome::NoRowChanged;
}

} // namespace

Result<WriteOutcome> AppendMovie(CatalogConnection& catalog, const MovieRecord& record)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    const Result<int> added = state.value()->execute(
        "INSERT INTO mov (type, ul, name, man, page, date, note) VALUES (?, ?, ?, ?, ?, ?, ?)",
        [&](Binder& bind) { bindRecord(bind, record); });
    if (!added)
        return added.failure();
    if (added.value() == 0)
        return WriteOutcome::NoRowChanged;

    // As for a change: a text the column's type would store as something
    // else ("007" as 7) rolls the whole movie back.
    const QString MovieRecord::*const fields[] = {&MovieRecord::type, &MovieRecord::ul,   &MovieRecord::name,
                                                  &MovieRecord::man,  &MovieRecord::page, &MovieRecord::date,
                                                  &MovieRecord::note};
    std::vector<MovieText> texts;
    for (int column = 0; column < 7; ++column)
        texts.push_back(MovieText{column, record.*fields[column]});
    const Result<WriteOutcome> exact =
        CheckStoredTexts(catalog, sqlite3_last_insert_rowid(state.value()->handle.get()), texts);
    if (!exact || exact.value() != WriteOutcome::Done)
        return exact;
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    return WriteOutcome::Done;
}

Result<WriteOutcome> OverwriteMovie(CatalogConnection& catalog, qint64 rowid, const MovieRecord& record)
{
    return ChangeOneRow(catalog, rowid, [&](qint64 row) {
        CatalogConnection::State& state = *catalog.state();
        return rowsChanged(state.execute(sqlText(QStringLiteral("UPDATE mov SET type = ?, ul = ?, name = ?, man = ?, "
                                                                "page = ?, date = ?, note = ? WHERE %1 = ?")
                                                     .arg(state.rowid)),
                                         [&](Binder& bind) { bindRecord(bind, record).number(row); }));
    });
}

Result<WriteOutcome> RemoveMovie(CatalogConnection& catalog, qint64 rowid)
{
    return ChangeOneRow(catalog, rowid, [&](qint64 row) {
        CatalogConnection::State& state = *catalog.state();
        return rowsChanged(state.execute(sqlText(QStringLiteral("DELETE FROM mov WHERE %1 = ?").arg(state.rowid)),
                                         [&](Binder& bind) { bind.number(row); }));
    });
}

} // namespace selvaro
