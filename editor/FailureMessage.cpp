#include "FailureMessage.h"

namespace selvaro {

QString FailureMessage(const Failure& failure)
{
    return QStringLiteral("错误号：%1\n描述：%2").arg(failure.number).arg(failure.description);
}

} // namespace selvaro
