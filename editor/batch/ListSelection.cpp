/*
 * Tracks which rows of the grid are chosen and turns them into catalog row ids and listed movies,
 * keeping the search's status line in step. SelectedDataRows reads the selection model's ranges,
 * and Count, Movies and Remember are all built on it. Remember records row ids rather than row
 * numbers, because a refresh may reorder or filter the rows. Restore is called once the model has
 * been rebuilt: it maps those ids back to the new shown rows and selects them as contiguous
 * ranges. The status is recomputed whenever the selection changes, the model resets or rows are
 * removed.
 */
#include "editor/batch/ListSelection.h"

#include "editor/MovieSearch.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <unordered_map>

namespace selvaro {

namespace {

constexpr int TypeColumn = 0;
constexpr int TitleColumn = 1;
constexpr int DateColumn = 2;

} // namespace

QString SelectedCountStatus(qsizetype count)
{
    // One movie (or none) adds nothing, so a count of 1 gives an empty string; a count of 3 gives
    // the suffix with [3].
    return count > 1 ? QStringLiteral("，已选[%1]部").arg(count) : QString();
}

ListSelection::ListSelection(FlexGrid& grid, MovieSearch& search, QObject* parent)
    : QObject(parent), m_grid(grid), m_search(search)
{
    // Changes that come from the model itself are also caught through the model's own signals
    // below, so the count never outlives the rows it counted.
    connect(m_grid.selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListSelection::UpdateStatus);
    // A new list, a search or a sort shows other rows: nothing is chosen.
    connect(&m_grid.Model(), &QAbstractItemModel::modelReset, this, &ListSelection::UpdateStatus);
    connect(&m_grid.Model(), &QAbstractItemModel::rowsRemoved, this, &ListSelection::UpdateStatus);
}

std::vector<int> ListSelection::SelectedDataRows() const
{
    // Counted from the selection's ranges: Ctrl+A over a hundred thousand
    // movies is one range, and listing its indexes would cost more than the
    // selecting.
    const QItemSelection selection = m_grid.selectionModel()->selection();
    std::vector<int> rows;
    // Fast path for one range: rows top to bottom in order, so top 5 and bottom 8 give 5, 6, 7, 8.
    if (selection.size() == 1) {
        const QItemSelectionRange& range = selection.first();
        rows.resize(std::size_t(range.bottom() - range.top() + 1));
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows[std::size_t(row - range.top())] = row;
        return rows;
    }
    // Several ranges can overlap, for example a Shift+click range plus Ctrl+clicks. A flag per
    // data row counts each row once and yields the rows in ascending order: ranges 2–4 and 3–6
    // give 2, 3, 4, 5, 6. Rows outside the model's data rows are dropped.
    std::vector<bool> chosen(std::size_t(m_grid.Model().DataRows()), false);
    for (const QItemSelectionRange& range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (row >= 0 && std::size_t(row) < chosen.size())
                chosen[std::size_t(row)] = true;
    for (std::size_t row = 0; row < chosen.size(); ++row)
        if (chosen[row])
            rows.push_back(int(row));
    return rows;
}

qsizetype ListSelection::Count() const
{
    const QItemSelection selection = m_grid.selectionModel()->selection();
    // One range: its height is the count, with no row vector built.
    if (selection.size() == 1)
        return selection.first().height();
    return qsizetype(SelectedDataRows().size());
}

qint64 ListSelection::RowIdOf(int sourceRow) const
{
    const GridModel& model = m_grid.Model();
    // Out-of-range rows, such as a negative one, give 0 instead of reading the model.
    return sourceRow >= 0 && sourceRow < model.SourceRows() ? model.SourceRowData(sourceRow) : 0;
}

std::vector<ListedMovie> ListSelection::Movies() const
{
    const GridModel& model = m_grid.Model();
    std::vector<ListedMovie> movies;
    const std::vector<int> rows = SelectedDataRows();
    movies.reserve(rows.size());
    // The row id comes through the shown row's source row, while the type, title and date are read
    // from the shown row's columns 0–2.
    for (const int row : rows)
        movies.push_back(ListedMovie{RowIdOf(model.SourceRow(row)), model.Cell(row, TypeColumn),
                                     model.Cell(row, TitleColumn), model.Cell(row, DateColumn)});
    return movies;
}

SelectionMemory ListSelection::Remember() const
{
    SelectionMemory memory;
    const std::vector<int> rows = SelectedDataRows();
    memory.rowids.reserve(rows.size());
    for (const int row : rows)
        memory.rowids.push_back(RowIdOf(m_grid.Model().SourceRow(row)));
    // The current row is kept only when the grid has a valid current index, so `current` stays
    // empty otherwise.
    const QModelIndex current = m_grid.currentIndex();
    if (current.isValid())
        memory.current = RowIdOf(m_grid.Model().SourceRow(current.row()));
    return memory;
}

void ListSelection::Restore(const SelectionMemory& memory)
{
    const GridModel& model = m_grid.Model();
    // The remembered movies are few next to the list: one pass over the
    // list looks each row up among them, instead of a map of every row.
    std::unordered_map<qint64, int> sourceOf;
    // The extra slot is for the current id, which may not be among the chosen ones.
    sourceOf.reserve(memory.rowids.size() + 1);
    for (const qint64 rowid : memory.rowids)
        sourceOf.emplace(rowid, -1);
    if (memory.current)
        sourceOf.emplace(*memory.current, -1);
    // A single pass over the new list. The `< 0` test keeps the first source row found for an id.
    for (int source = 0; source < model.SourceRows(); ++source)
        if (const auto found = sourceOf.find(RowIdOf(source)); found != sourceOf.end() && found->second < 0)
            found->second = source;
    // Ids the new list no longer has are dropped, so the lookups below only see movies that were
    // found.
    std::erase_if(sourceOf, [](const auto& entry) { return entry.second < 0; });
    // The shown rows of the remembered movies, joined into ranges.
    std::vector<int> rows;
    // A negative shown row from DataRowOf is skipped, so only rows that map to a shown row are
    // chosen again.
    for (const qint64 rowid : memory.rowids)
        if (const auto found = sourceOf.find(rowid); found != sourceOf.end())
            if (const int row = model.DataRowOf(found->second); row >= 0)
                rows.push_back(row);
    // Sorting puts neighbouring rows next to each other so they can be joined.
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int lastColumn = model.Columns() - 1;
    for (std::size_t at = 0; at < rows.size();) {
        std::size_t end = at + 1;
        // The `<=` test also absorbs a repeated row. For example, rows 3, 4, 5, 9 become two
        // ranges, 3–5 and 9–9, each spanning every column.
        while (end < rows.size() && rows[end] <= rows[end - 1] + 1)
            ++end;
        selection.append(QItemSelectionRange(model.index(rows[at], 0), model.index(rows[end - 1], lastColumn)));
        at = end;
    }
    QItemSelectionModel& selected = *m_grid.selectionModel();
    // The current index is set with NoUpdate, so making it current does not itself change the
    // selection. ClearAndSelect below then sets the whole choice.
    if (memory.current)
        if (const auto found = sourceOf.find(*memory.current); found != sourceOf.end())
            if (const int row = model.DataRowOf(found->second); row >= 0) {
                const QModelIndex current = model.index(row, TitleColumn);
                m_grid.scrollTo(current);
                selected.setCurrentIndex(current, QItemSelectionModel::NoUpdate);
            }
    // ClearAndSelect replaces whatever selection the rebuilt model left; an empty `selection`
    // clears it.
    selected.select(selection, QItemSelectionModel::ClearAndSelect);
}

void ListSelection::UpdateStatus()
{
    m_search.SetSelectionStatus(SelectedCountStatus(Count()));
}

} // namespace selvaro
