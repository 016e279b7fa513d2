#pragma once

#include "check/CheckFinding.h"

#include <QAbstractTableModel>

namespace selvaro {

// The findings of a check as a table: kind, type, title, path, detail.
class FindingsModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { KindColumn, TypeColumn, TitleColumn, PathColumn, DetailColumn, ColumnCount };
    // The finding's kind (an int of FindingKind) under this role, in every column.
    static constexpr int KindRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Append(Findings findings);
    void Clear();
    const Finding& At(int row) const { return m_findings[size_t(row)]; }

private:
    Findings m_findings;
};

} // namespace selvaro
