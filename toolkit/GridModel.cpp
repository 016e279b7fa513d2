/*
 * Serves the grid's texts to a Qt view from two stores: a shared GridSource for the first m_listed
 * source rows, and a flat vector of m_columns texts a row for the kept rows after them. An
 * optional list of shown source rows maps each data row the view sees to a source row, so a search
 * or sort moves no texts. Changes that touch listed rows first copy them into the kept vector
 * through KeepListedRows, after which every row lives in m_cells. Each change is reported to the
 * view through Qt's reset, insert, remove or changed signals.
 */
#include "toolkit/GridModel.h"

#include <algorithm>
#include <iterator>

namespace selvaro {

namespace {

// A header as a screen reader reads it with each cell: without the spaces
// that widen its column ("类  型"), which would be read between the characters.
QString spokenHeader(const QString& text)
{
    // simplified trims the ends and collapses each run of whitespace to one space, so "类  型"
    // becomes "类 型" before the loop.
    QString spoken = text.simplified();
    // Walking backwards from the second-to-last character means a removal never shifts an index
    // still to be visited; only a space between two non-ASCII characters goes, so "类 型" becomes
    // "类型" while "Date of issue" keeps its spaces.
    for (qsizetype at = spoken.size() - 2; at > 0; --at)
        if (spoken[at] == QLatin1Char(' ') && spoken[at - 1].unicode() > 0x7f && spoken[at + 1].unicode() > 0x7f)
            spoken.remove(at, 1);
    return spoken;
}

} // namespace

GridModel::GridModel(int columns, QObject* parent) : QAbstractTableModel(parent), m_columns(columns)
{
    m_header.resize(columns);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children, and the count is of shown rows, not source
    // rows.
    return parent.isValid() ? 0 : DataRows();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return Cell(index.row(), index.column());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers are served; the accessible role gets the spoken form, the display
    // role the text with its widening spaces.
    if ((role != Qt::DisplayRole && role != Qt::AccessibleTextRole) || orientation != Qt::Horizontal || section < 0
        || section >= m_columns)
        return {};
    if (role == Qt::AccessibleTextRole)
        return spokenHeader(m_header[section]);
    return m_header[section];
}

QString GridModel::SourceCell(int sourceRow, int column) const
{
    // Source rows at or past m_listed are kept rows, indexed in m_cells without the listed ones:
    // with 100 listed rows and 4 columns, source row 103, column 2 is Offset(3, 2) = 14.
    if (sourceRow >= m_listed)
        return m_cells[Offset(sourceRow - m_listed, column)];
    // An empty cell (NULL in the catalog included) is empty text.
    const QStringView text = m_listedRows->Text(sourceRow, column);
    return text.isEmpty() ? QStringLiteral("") : text.toString();
}

QStringView GridModel::SourceText(int sourceRow, int column) const
{
    // The view points into m_cells or the listing, so anything that reallocates m_cells or drops
    // m_listedRows (appending, removing, KeepListedRows) ends its life.
    if (sourceRow >= m_listed)
        return m_cells[Offset(sourceRow - m_listed, column)];
    return m_listedRows->Text(sourceRow, column);
}

int GridModel::DataRowOf(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= m_dataRows)
        return -1;
    if (!m_shown)
        return sourceRow;
    // A linear search of the shown list: with m_shown {5, 2, 9}, source row 2 is data row 1.
    const auto found = std::find(m_shown->begin(), m_shown->end(), sourceRow);
    return found == m_shown->end() ? -1 : int(found - m_shown->begin());
}

int GridModel::SourceRowWithData(qint64 data) const
{
    // Listed rows are searched before kept rows, so the lowest source row keeping `data` wins.
    for (int row = 0; row < m_listed; ++row)
        if (m_listedRows->Data(row) == data)
            return row;
    const auto found = std::find(m_rowData.begin(), m_rowData.end(), data);
    return found == m_rowData.end() ? -1 : m_listed + int(found - m_rowData.begin());
}

void GridModel::ShowRows(std::optional<std::vector<int>> sourceRows)
{
    beginResetModel();
    m_shown = std::move(sourceRows);
    if (m_shown)
        std::erase_if(*m_shown, [this](int row) { return row < 0 || row >= m_dataRows; });
    endResetModel();
}

void GridModel::KeepListedRows()
{
    if (m_listed == 0) {
        m_listedRows.reset();
        return;
    }
    std::vector<QString> cells;
    // Listed plus kept rows make m_dataRows, so the vectors are reserved for every row at once.
    cells.reserve(std::size_t(m_dataRows) * std::size_t(m_columns));
    std::vector<qint64> rowData;
    rowData.reserve(std::size_t(m_dataRows));
    // Listed rows are copied first so they keep source rows 0 to m_listed - 1 and the kept texts
    // follow in their old order; m_shown stays valid without remapping.
    for (int row = 0; row < m_listed; ++row) {
        for (int column = 0; column < m_columns; ++column)
            cells.push_back(SourceCell(row, column));
        rowData.push_back(m_listedRows->Data(row));
    }
    std::move(m_cells.begin(), m_cells.end(), std::back_inserter(cells));
    rowData.insert(rowData.end(), m_rowData.begin(), m_rowData.end());
    m_cells = std::move(cells);
    m_rowData = std::move(rowData);
    m_listedRows.reset();
    // With m_listed at 0 every source row is a kept row, and Offset indexes it directly.
    m_listed = 0;
}

void GridModel::SetHeader(const QStringList& texts)
{
    const int columns = static_cast<int>(texts.size());
    // Same number of columns: only the header texts change, with no reset of the rows.
    if (columns == m_columns) {
        m_header = texts;
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
        return;
    }
    beginResetModel();
    // Every row must be in m_cells before it is re-laid at the new width.
    KeepListedRows();
    // Rows are cut or padded: 4 columns becoming 2 drops columns 2 and 3; becoming 6 leaves
    // columns 4 and 5 empty.
    std::vector<QString> cells(static_cast<std::size_t>(m_dataRows) * static_cast<std::size_t>(columns));
    const int kept = std::min(columns, m_columns);
    for (int row = 0; row < m_dataRows; ++row)
        for (int column = 0; column < kept; ++column)
            cells[static_cast<std::size_t>(row) * columns + column] = std::move(m_cells[Offset(row, column)]);
    m_cells = std::move(cells);
    m_columns = columns;
    m_header = texts;
    endResetModel();
}

void GridModel::AppendRows(std::shared_ptr<const GridSource> rows)
{
    // A null or empty source, or a grid without columns, changes nothing.
    if (!rows || rows->RowCount() == 0 || m_columns == 0)
        return;
    // Texts are copied row by row into a flat vector and appended as kept rows by the other
    // overload.
    if (m_dataRows != 0) {
        // Behind rows already there: taken in as kept rows.
        std::vector<QString> cells;
        std::vector<qint64> rowData;
        for (int row = 0; row < rows->RowCount(); ++row) {
            for (int column = 0; column < m_columns; ++column)
                cells.push_back(rows->Text(row, column).toString());
            rowData.push_back(rows->Data(row));
        }
        AppendRows(std::move(cells), std::move(rowData));
        return;
    }
    // Filling an empty grid is a reset: the view then lays out once.
    beginResetModel();
    // The new listing becomes the only store, unfiltered.
    m_shown.reset();
    m_cells.clear();
    m_rowData.clear();
    m_listed = rows->RowCount();
    m_dataRows = m_listed;
    m_listedRows = std::move(rows);
    endResetModel();
}

void GridModel::AppendRows(std::vector<QString> cells, std::vector<qint64> rowData)
{
    if (cells.empty() || m_columns == 0)
        return;
    // ShowRows(nullopt) itself resets the model, so an append under a filter shows every row again
    // before the insertion.
    if (m_shown)
        ShowRows(std::nullopt);
    const std::size_t width = static_cast<std::size_t>(m_columns);
    // Rounds the texts up to whole rows: 7 texts for 3 columns become 9, the last row padded with
    // two empty texts.
    cells.resize((cells.size() + width - 1) / width * width);
    const int added = static_cast<int>(cells.size() / width);
    // One number per new row: extra numbers are dropped, missing ones are 0.
    rowData.resize(std::size_t(added));

    // Filling an empty grid is a reset: the view then lays out once instead
    // of tracking an insertion.
    const bool wasEmpty = m_dataRows == 0;
    if (wasEmpty)
        beginResetModel();
    else
        beginInsertRows({}, m_dataRows, m_dataRows + added - 1);
    if (m_cells.empty())
        m_cells = std::move(cells);
    else
        std::move(cells.begin(), cells.end(), std::back_inserter(m_cells));
    if (m_rowData.empty())
        m_rowData = std::move(rowData);
    else
        m_rowData.insert(m_rowData.end(), rowData.begin(), rowData.end());
    m_dataRows += added;
    if (wasEmpty)
        endResetModel();
    else
        endInsertRows();
}

void GridModel::RemoveRows(int firstDataRow, int count)
{
    // The range counts shown data rows; an invalid range changes nothing.
    if (count <= 0 || firstDataRow < 0 || firstDataRow + count > DataRows())
        return;
    // Erasing works on one flat vector, indexed by source row.
    KeepListedRows();
    if (m_shown) {
        // Shown rows go from the grid; the others stay hidden as they were.
        std::vector<int> gone(m_shown->begin() + firstDataRow, m_shown->begin() + firstDataRow + count);
        std::sort(gone.begin(), gone.end());
        beginResetModel();
        for (auto row = gone.rbegin(); row != gone.rend(); ++row) {
            const auto first = m_cells.begin() + static_cast<std::ptrdiff_t>(Offset(*row, 0));
            m_cells.erase(first, first + m_columns);
            m_rowData.erase(m_rowData.begin() + *row);
        }
        m_dataRows -= count;
        m_shown->erase(m_shown->begin() + firstDataRow, m_shown->begin() + firstDataRow + count);
        // Each remaining shown row drops by the removed rows below it: with {2, 5} gone, source
        // row 6 becomes 4 and row 3 becomes 2.
        for (int& row : *m_shown)
            row -= int(std::lower_bound(gone.begin(), gone.end(), row) - gone.begin());
        endResetModel();
        return;
    }
    // Without a filter data rows are source rows, so the removal is reported as one contiguous
    // range.
    beginRemoveRows({}, firstDataRow, firstDataRow + count - 1);
    const auto first = m_cells.begin() + static_cast<std::ptrdiff_t>(Offset(firstDataRow, 0));
    m_cells.erase(first, first + static_cast<std::ptrdiff_t>(count) * m_columns);
    m_rowData.erase(m_rowData.begin() + firstDataRow, m_rowData.begin() + firstDataRow + count);
    m_dataRows -= count;
    endRemoveRows();
}

void GridModel::SetDataRows(int count)
{
    // A negative count is taken as 0.
    count = std::max(count, 0);
    // Even at the same count, a filter is dropped, which needs the reset.
    if (count == m_dataRows && !m_shown)
        return;
    beginResetModel();
    m_shown.reset();
    // Listed rows beyond `count` are simply no longer shown from the listing.
    m_listed = std::min(m_listed, count);
    if (m_listed == 0)
        m_listedRows.reset();
    const int kept = count - m_listed;
    m_cells.resize(static_cast<std::size_t>(kept) * static_cast<std::size_t>(m_columns));
    m_rowData.resize(static_cast<std::size_t>(kept));
    m_dataRows = count;
    endResetModel();
}

void GridModel::ClearTexts()
{
    // The listing is read-only, so its texts are copied in before being emptied.
    KeepListedRows();
    for (QString& text : m_header)
        text.clear();
    for (QString& text : m_cells)
        text.clear();
    // Reported as changed texts rather than a reset, so the view keeps its rows.
    if (m_columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    if (DataRows() > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(DataRows() - 1, m_columns - 1), {Qt::DisplayRole});
}

} // namespace selvaro
