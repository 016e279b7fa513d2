/*
 * Presents the findings of a check as a flat table: each finding is one row, the columns are fixed
 * by the Column enum, and no item has children. Display and tooltip text come from the finding's
 * fields, while KindRole returns the kind as an int in any column for the proxy filter. Rows are
 * only ever added at the end, with insert notifications, or all removed with a model reset.
 */
#include "check/window/FindingsModel.h"

namespace selvaro {

int FindingsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_findings.size());
}

int FindingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const
{
    // A row past the end gives an empty value rather than reading outside the vector.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Finding& finding = At(index.row());
    if (role == KindRole)
        return int(finding.kind);
    // The text columns answer only the display and tooltip roles; every other role is empty.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case KindColumn:
        return FindingKindName(finding.kind);
    case TypeColumn:
        return finding.type;
    case TitleColumn:
        return finding.title;
    case PathColumn:
        return finding.path;
    case DetailColumn:
        return finding.detail;
    default:
        return {};
    }
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The captions are in Column order and must change whenever that enum does.
    static const char* const titles[ColumnCount] = {"类别", "类型", "标题", "路径", "说明"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

void FindingsModel::Append(Findings findings)
{
    // An empty batch is skipped, because beginInsertRows would otherwise get a last row below its
    // first.
    if (findings.empty())
        return;
    // New rows follow the existing ones: with 3 rows and 2 findings, rows 3 to 4 are announced.
    beginInsertRows({}, rowCount(), rowCount() + int(findings.size()) - 1);
    for (Finding& finding : findings)
        m_findings.push_back(std::move(finding));
    endInsertRows();
}

void FindingsModel::Clear()
{
    beginResetModel();
    m_findings.clear();
    endResetModel();
}

} // namespace selvaro
