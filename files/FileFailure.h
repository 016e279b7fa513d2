#pragma once

#include "common/Result.h"

#include <QString>

namespace selvaro {

// What the operator reads for an errno: a Chinese text for the failures a
// file meets in practice, the system's own text for the rest.
QString ErrnoText(int number);

// What the failure's number is, as the operator reads it, when its layer
// named it: "SQLite 错误 13（磁盘已满）", "系统错误 13（没有权限）"; empty
// for a number of the program's own.
QString FailureNumberText(const Failure& failure);

// A failure of a file, numbered by its errno and naming the file:
// "<what><kind>“<path>”：<reason>", e.g. "无法写入设置文件“/srv/mediaserver.ini”：磁盘空间不足".
// `reason` defaults to the errno's text.
Failure FileFailure(const QString& what, const QString& kind, const QString& path, int number,
                    const QString& reason = {});

} // namespace selvaro
