#include "FailureMessage.h"

#include <QStringList>

namespace selvaro {

QString FailureMessage(const Failure& failure)
{
    return QStringLiteral("错误号：%1\n描述：%2").arg(failure.number).arg(failure.description);
}

QString UnwrittenSettingsMessage(const std::vector<serverset::UnwrittenSetting>& unwritten)
{
    QStringList parts;
    for (const serverset::UnwrittenSetting& setting : unwritten)
        parts.append(QStringLiteral("%1[%2]没有写入设置文件\n").arg(setting.caption, setting.key)
                     + FailureMessage(setting.failure));
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace selvaro
