// Recording the window's saves, adds and deletes for undo: the movie's whole
// row before and after, found by its row id.
#include "undo/CatalogHistory.h"
#include "catalog/CatalogPaths.h"
#include "catalog/CatalogRows.h"
#include "editor/Form_Server.h"
#include "undo/RowCommand.h"

namespace selvaro {

namespace {

// Whether the row holds the record's seven texts in their columns.
bool HoldsRecord(const QStringList& columns, const StoredRow& row, const MovieRecord& record)
{
    const QString texts[] = {record.type, record.ul, record.name, record.man, record.page, record.date, record.note};
    for (std::size_t index = 0; index < std::size(MovieColumns); ++index) {
        const qsizetype column = columns.indexOf(QString::fromLatin1(MovieColumns[index]));
        if (column < 0 || std::size_t(column) >= row.values.size()
            || row.values[std::size_t(column)].toText() != (texts[index].isNull() ? QString() : texts[index]))
            return false;
    }
    return true;
}

} // namespace

std::optional<RowCommand::Change> Form_Server::RowBeforeChange(qint64 rowid, const QString& title) const
{
    const CatalogConnection& catalog = m_state.CatalogConnection;
    const Result<QStringList> columns = CatalogColumns(catalog);
    if (!columns)
        return std::nullopt;
    const Result<std::optional<StoredRow>> row = FetchRow(catalog, rowid);
    if (!row || !row.value())
        return std::nullopt;
    return RowCommand::Change{columns.value(), rowid, title, row.value(), std::nullopt};
}

// A change whose row cannot be told for certain (another program wrote in
// between) is not recorded: an undo could otherwise hit the wrong movie.
void Form_Server::RecordRowChange(std::optional<RowCommand::Change> change, const MovieRecord* saved)
{
    const CatalogConnection& catalog = m_state.CatalogConnection;
    const auto access = [this] { return &m_state.CatalogConnection; };
    if (!change) {
        // An add: the new movie is the last row.
        if (!saved)
            return;
        const Result<QStringList> columns = CatalogColumns(catalog);
        const Result<std::optional<qint64>> last = LastRowId(catalog);
        if (!columns || !last || !last.value())
            return;
        const Result<std::optional<StoredRow>> row = FetchRow(catalog, *last.value());
        if (!row || !row.value() || !HoldsRecord(columns.value(), *row.value(), *saved))
            return;
        m_history->Record(std::make_unique<RowCommand>(
            QStringLiteral("添加[%1]").arg(saved->name), access,
            RowCommand::Change{columns.value(), *last.value(), saved->name, std::nullopt, row.value()}));
        return;
    }
    const Result<std::optional<StoredRow>> after = FetchRow(catalog, change->rowid);
    if (!after)
        return;
    if (saved) {
        if (!after.value() || !HoldsRecord(change->columns, *after.value(), *saved))
            return;
        change->after = after.value();
        const QString text = QStringLiteral("修改[%1]").arg(change->title);
        m_history->Record(std::make_unique<RowCommand>(text, access, std::move(*change)));
    } else {
        if (after.value())
            return;
        const QString text = QStringLiteral("删除[%1]").arg(change->title);
        m_history->Record(std::make_unique<RowCommand>(text, access, std::move(*change)));
    }
}

} // namespace selvaro
