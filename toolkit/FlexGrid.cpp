/*
 * A table view over a GridModel in which row 0 is the model's header and grid row r is model row r
 * - 1. Changes to the rows and the header run with m_restructuring set, so neither RowColChange
 * nor the capture of widths fires for them. ApplyMetrics derives the row height from the font and
 * each column's width from the operator's chosen widths or the FormatString texts. The stretch
 * column absorbs any surplus width. It runs again on font changes and on resizes while a stretch
 * column is set.
 */
#include "toolkit/FlexGrid.h"

#include "toolkit/GridModel.h"
#include "toolkit/ToolkitErrors.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>

namespace selvaro {

namespace {

// Columns the model holds before any FormatString gives it others.
constexpr int InitialColumns = 3;
// Room left and right of a header text inside its column.
constexpr int CellPadding = 3;

} // namespace

// The model is a child of the grid and is deleted with it.
FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), m_model(new GridModel(InitialColumns, this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Ctrl and Shift choose several movies; a plain click chooses one.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(false); // Tab leaves the grid for the next control
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Fires only for moves to a valid, different cell made outside restructuring; a move to the
    // same cell or to none is silent.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (!m_restructuring && current.isValid() && current != previous)
                    emit RowColChange();
            });
    // A drag of one column records the widths of every column, so a later ApplyMetrics keeps them
    // all.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        // Only the operator's drags are choices; filling the grid is not.
        if (!m_applyingMetrics && !m_restructuring)
            m_chosenWidths = ColumnWidths();
    });
    ApplyMetrics();
}

QList<int> FlexGrid::ColumnWidths() const
{
    QList<int> widths;
    for (int column = 0; column < Cols(); ++column)
        widths.append(columnWidth(column));
    return widths;
}

void FlexGrid::SetColumnWidths(const QList<int>& widths)
{
    m_chosenWidths = widths;
    ApplyMetrics();
}

void FlexGrid::SetStretchColumn(int column, int laidOutWidth)
{
    m_stretchColumn = column;
    m_laidOutWidth = laidOutWidth;
    ApplyMetrics();
}

void FlexGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Only the stretch column depends on the grid's width, so without one a resize changes
    // nothing.
    if (m_stretchColumn >= 0)
        ApplyMetrics();
}

int FlexGrid::Rows() const
{
    // The header row is counted: an empty grid has 1 row.
    return 1 + m_model->DataRows();
}

void FlexGrid::SetRows(int rows)
{
    const QScopedValueRollback guard(m_restructuring, true);
    // Rows counts the header, so SetRows(1) leaves no data rows.
    m_model->SetDataRows(rows - 1);
}

int FlexGrid::Cols() const
{
    return m_model->Columns();
}

void FlexGrid::SetFormatString(const QString& format)
{
    const QScopedValueRollback guard(m_restructuring, true);
    m_formatString = format;
    // "Title|Year|Kind" gives three header cells.
    m_model->SetHeader(format.split(QLatin1Char('|')));
    ApplyMetrics();
}

void FlexGrid::AddItem(const QString& text)
{
    // Cells follow the tabs; with 3 columns, "a\tb" gives {"a", "b", ""}, and texts beyond the
    // last column are dropped.
    const QStringList texts = text.split(QLatin1Char('\t'));
    std::vector<QString> cells(static_cast<std::size_t>(Cols()));
    for (std::size_t column = 0; column < cells.size() && column < static_cast<std::size_t>(texts.size()); ++column)
        cells[column] = texts[static_cast<qsizetype>(column)];
    AddRows(std::move(cells));
}

void FlexGrid::AddRows(std::vector<QString> cells, std::vector<qint64> rowData)
{
    const QScopedValueRollback guard(m_restructuring, true);
    m_model->AppendRows(std::move(cells), std::move(rowData));
}

void FlexGrid::AddRows(std::shared_ptr<const GridSource> rows)
{
    const QScopedValueRollback guard(m_restructuring, true);
    m_model->AppendRows(std::move(rows));
}

Status FlexGrid::RemoveItem(int row)
{
    // Tested before the range check, so row 0 gets its own failure.
    if (row == 0)
        return Failure{ToolkitError::CannotRemoveHeaderRow, QStringLiteral("不能删除标题行")};
    if (row < 0 || row >= Rows())
        return BadCell(row, 0);
    const QScopedValueRollback guard(m_restructuring, true);
    m_model->RemoveRows(row - 1, 1);
    return Succeeded();
}

void FlexGrid::ShowRows(std::optional<std::vector<int>> rows)
{
    const QScopedValueRollback guard(m_restructuring, true);
    m_model->ShowRows(std::move(rows));
}

void FlexGrid::Clear()
{
    m_model->ClearTexts();
}

int FlexGrid::Row() const
{
    const QModelIndex current = currentIndex();
    // Model row 0 is grid row 1; -1 when no cell is current.
    return current.isValid() ? current.row() + 1 : -1;
}

int FlexGrid::Col() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

Status FlexGrid::SetCurrentCell(int row, int col)
{
    // Row 0, the header, cannot be made current.
    if (row < 1 || row >= Rows() || col < 0 || col >= Cols())
        return BadCell(row, col);
    const QModelIndex cell = m_model->index(row - 1, col);
    scrollTo(cell);
    // The whole row is selected, and the change of current cell sends RowColChange.
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return Succeeded();
}

Result<QString> FlexGrid::TextMatrix(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return BadCell(row, col);
    if (row == 0)
        return m_model->HeaderText(col);
    return m_model->Cell(row - 1, col);
}

Result<qint64> FlexGrid::RowData(int row) const
{
    if (row < 1 || row >= Rows())
        return BadCell(row, 0);
    return m_model->RowData(row - 1);
}

void FlexGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ApplyMetrics();
}

void FlexGrid::focusInEvent(QFocusEvent* event)
{
    // An item view makes its first cell current when it gets the focus
    // without one. Here only the operator chooses a cell: focus alone must
    // not load a movie and leave add mode.
    const bool hadCurrent = currentIndex().isValid();
    {
        // The guard keeps the cell the base class makes current from sending RowColChange.
        const QScopedValueRollback guard(m_restructuring, true);
        QTableView::focusInEvent(event);
    }
    // Undone only when focus created the current cell; a cell the operator chose stays.
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->clearCurrentIndex();
}

void FlexGrid::ApplyMetrics()
{
    const QFontMetrics metrics = fontMetrics();
    // Two pixels above the font's height; the header is two more.
    const int rowHeight = metrics.height() + 2;
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setFont(font());
    horizontalHeader()->setFixedHeight(rowHeight + 2);
    // The widths follow the texts FormatString was given, even after Clear
    // has emptied the header cells, unless the operator chose others.
    const QScopedValueRollback guard(m_applyingMetrics, true);
    // Null only before any FormatString: no texts, and columns without a chosen width then keep
    // theirs.
    const QStringList texts = m_formatString.isNull() ? QStringList() : m_formatString.split(QLatin1Char('|'));
    for (int column = 0; column < Cols(); ++column) {
        // A width of 0 or less counts as not chosen. Otherwise a column gets its text's width plus
        // 6; with a 60-pixel text, a stretch column in an 800-wide grid laid out for 700 gets 66 +
        // 100 = 166.
        if (column < m_chosenWidths.size() && m_chosenWidths[column] > 0)
            setColumnWidth(column, m_chosenWidths[column]);
        else if (column < texts.size())
            setColumnWidth(column, metrics.horizontalAdvance(texts[column]) + 2 * CellPadding
                                       + (column == m_stretchColumn && m_chosenWidths.isEmpty()
                                              ? qMax(0, width() - m_laidOutWidth)
                                              : 0));
    }
}

Failure FlexGrid::BadCell(int row, int col) const
{
    return Failure{ToolkitError::SubscriptOutOfRange,
                   QStringLiteral("下标越界：表格没有第 %1 行第 %2 列").arg(row).arg(col)};
}

} // namespace selvaro
