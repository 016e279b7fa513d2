/*
 * Builds the message-box texts for failures: a number-and-description block, and for an unwritten
 * folder setting a line naming it above that block.
 */
#include "editor/FailureMessage.h"

namespace selvaro {

QString FailureMessage(const Failure& failure)
{
    return QStringLiteral("错误号：%1\n描述：%2").arg(failure.number).arg(failure.description);
}

QString UnwrittenSettingMessage(const serverset::UnwrittenSetting& unwritten)
{
    // The trailing newline puts the failure's number and description on their own lines below the
    // setting's caption and key.
    return QStringLiteral("%1[%2]没有写入设置文件，电影记录没有保存\n").arg(unwritten.caption, unwritten.key)
        + FailureMessage(unwritten.failure);
}

} // namespace selvaro
