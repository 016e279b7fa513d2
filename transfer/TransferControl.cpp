/*
 * Formats an ImportReport for the operator: one line of counts, then one line per refused row, up
 * to listed of them; listed 0 gives the counts only.
 */
#include "transfer/TransferControl.h"

namespace selvaro {

QString ImportReportText(const ImportReport& report, std::size_t listed)
{
    QString text = QStringLiteral("读取 %1 行，添加 %2 行，跳过 %3 行。").arg(report.read).arg(report.added).arg(report.refused.size());
    for (std::size_t i = 0; i < report.refused.size() && i < listed; ++i)
        text += QStringLiteral("\n第 %1 行：%2").arg(report.refused[i].line).arg(report.refused[i].why);
    return text;
}

} // namespace selvaro
