#pragma once

#include "toolkit/GridSource.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace selvaro {

// The texts behind the grid: one header row and any number of data rows of
// the same width. A large list comes as GridSource, whose texts the model
// serves as they are asked for, never copying them; rows added one by one
// (AddItem) are kept here, flat in one vector. Changing a listed row (which
// only the first system's own grid calls do) first takes the listed rows in
// as kept ones.
class GridModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(int columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The data rows shown, and the texts of a shown row.
    int DataRows() const { return m_shown ? int(m_shown->size()) : m_dataRows; }
    int Columns() const { return m_columns; }
    const QString& HeaderText(int column) const { return m_header[column]; }
    QString Cell(int dataRow, int column) const { return SourceCell(SourceRow(dataRow), column); }

    // Every data row the grid holds, shown or not, in the order appended.
    int SourceRows() const { return m_dataRows; }
    QString SourceCell(int sourceRow, int column) const;
    // The same text without a copy, valid while the rows do not change.
    QStringView SourceText(int sourceRow, int column) const;
    // The number kept with a row (the key of what it lists), 0 unless one
    // was given; texts that change never change it.
    qint64 RowData(int dataRow) const { return SourceRowData(SourceRow(dataRow)); }
    qint64 SourceRowData(int sourceRow) const
    {
        return sourceRow < m_listed ? m_listedRows->Data(sourceRow) : m_rowData[std::size_t(sourceRow - m_listed)];
    }
    // The first source row that keeps `data`; -1 when none does.
    int SourceRowWithData(qint64 data) const;
    int SourceRow(int dataRow) const { return m_shown ? (*m_shown)[std::size_t(dataRow)] : dataRow; }
    // The data row that shows a source row; -1 when it is not shown.
    int DataRowOf(int sourceRow) const;
    // Shows only these source rows, in this order (a search, a sort); nullopt
    // shows every row as appended. Any change of the rows themselves shows
    // every row again.
    void ShowRows(std::optional<std::vector<int>> sourceRows);
    bool ShowsAllRows() const { return !m_shown; }

    // Sets the header texts; their number becomes the number of columns, and
    // every data row is cut or padded to it.
    void SetHeader(const QStringList& texts);
    // Appends data rows given row after row, Columns() texts a row; a short
    // last row is padded with empty texts. `rowData` holds the number kept
    // with each new row, in order; rows beyond it keep 0.
    void AppendRows(std::vector<QString> cells, std::vector<qint64> rowData = {});
    // Appends every row of `rows`, served from there.
    void AppendRows(std::shared_ptr<const GridSource> rows);
    void RemoveRows(int firstDataRow, int count);
    // Drops rows from the end or appends empty ones until there are `count`.
    void SetDataRows(int count);
    // Empties every text, the header's included; rows and columns stay.
    void ClearTexts();

private:
    std::size_t Offset(int keptRow, int column) const
    {
        return static_cast<std::size_t>(keptRow) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column);
    }
    // The listed rows become kept ones, before a change of them.
    void KeepListedRows();

    int m_columns = 0;
    int m_dataRows = 0;
    QStringList m_header;
    // Source rows 0 .. m_listed - 1 are the first rows of m_listedRows; the
    // rows after them are kept here.
    std::shared_ptr<const GridSource> m_listedRows;
    int m_listed = 0;
    std::vector<QString> m_cells;
    std::vector<qint64> m_rowData; // one per kept row
    std::optional<std::vector<int>> m_shown;
};

} // namespace selvaro
