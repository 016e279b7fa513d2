#pragma once

#include "common/Result.h"

#include <QTableView>

#include <memory>
#include <optional>
#include <vector>

namespace selvaro {

class GridModel;
class GridSource;

// The catalog list: a read-only grid with one header row and no fixed column.
// Rows are counted from 0, the header row being row 0. The header texts come
// from FormatString, whose texts also set the columns' widths.
class FlexGrid final : public QTableView
{
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    // Number of rows, the header row included.
    int Rows() const;
    // Keeps the header row and `rows - 1` data rows, dropping rows at the end
    // or appending empty ones.
    void SetRows(int rows);
    int Cols() const;

    // "type|title|date": one header text per column, separated by "|"; each
    // column is as wide as its header text.
    void SetFormatString(const QString& format);
    QString FormatString() const { return m_formatString; }

    // Appends one row; TAB characters split the text into cells.
    void AddItem(const QString& text);
    // Appends many rows at once, given row after row, Cols() texts a row,
    // with the number each keeps as its RowData (0 beyond `rowData`).
    void AddRows(std::vector<QString> cells, std::vector<qint64> rowData = {});
    // Appends every row of `rows`, whose texts the grid serves from there
    // without copying them.
    void AddRows(std::shared_ptr<const GridSource> rows);
    // Deletes a data row; the rows below move up.
    Status RemoveItem(int row);
    // Empties every cell, the header's included; rows and columns stay.
    void Clear();
    // Shows only these rows (counted from 0 in the order appended), in this
    // order; nullopt shows them all. Rows, Row and TextMatrix count the rows
    // shown. No cell is current afterwards.
    void ShowRows(std::optional<std::vector<int>> rows);

    // The current cell; -1 when there is none (no cell chosen since the grid
    // was last filled).
    int Row() const;
    int Col() const;
    // Makes a cell of a data row current, as a click on it would.
    Status SetCurrentCell(int row, int col);
    Result<QString> TextMatrix(int row, int col) const;
    // The number a data row keeps beside its texts: what the row lists, told
    // apart from rows of the same texts.
    Result<qint64> RowData(int row) const;

    const GridModel& Model() const { return *m_model; }

    // The columns' widths. Until the operator drags a column's border (or
    // SetColumnWidths sets them) they follow FormatString's texts; from then
    // on the chosen widths stay, whatever the next FormatString says.
    QList<int> ColumnWidths() const;
    void SetColumnWidths(const QList<int>& widths);
    // The widths the operator chose (dragged or set), empty while the
    // columns follow FormatString: what is worth remembering.
    QList<int> ChosenColumnWidths() const { return m_chosenWidths; }

    // While the columns follow FormatString, `column` takes whatever the
    // grid is wider than `laidOutWidth`, so a grown window shows no empty
    // room right of the last column. Widths the operator chose stay.
    void SetStretchColumn(int column, int laidOutWidth);

signals:
    // The current cell moved to another row or another column because the
    // operator (or SetCurrentCell) chose it. Filling or emptying the grid
    // never reports a change.
    void RowColChange();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void ApplyMetrics();
    Failure BadCell(int row, int col) const;

    GridModel* m_model;
    QString m_formatString;
    QList<int> m_chosenWidths;
    int m_stretchColumn = -1;
    int m_laidOutWidth = 0;
    bool m_restructuring = false;
    bool m_applyingMetrics = false;
};

} // namespace selvaro
