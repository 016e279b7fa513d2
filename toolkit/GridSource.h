#pragma once

#include <QStringView>
#include <QtGlobal>

namespace selvaro {

// Rows a grid shows without holding their texts: read-only texts kept
// elsewhere (a listing shared with other readers), each row with the number
// it keeps (see GridModel::RowData).
class GridSource
{
public:
    virtual ~GridSource() = default;
    virtual int RowCount() const = 0;
    virtual QStringView Text(int row, int column) const = 0;
    virtual qint64 Data(int row) const = 0;
};

} // namespace selvaro
