#pragma once

#include "catalog/MovieRecord.h"

namespace selvaro::test {

// A movie with a type and a title; the other texts are filled so that a test
// notices when a column goes missing or lands in the wrong place.
inline MovieRecord movie(const QString& type, const QString& name)
{
    MovieRecord record;
    record.type = type;
    record.ul = QStringLiteral("\\\\server\\movies\\") + name + QStringLiteral(".rmvb");
    record.name = name;
    record.man = QStringLiteral("张国荣、梁朝伟");
    record.page = QStringLiteral("\\\\server\\images\\") + name + QStringLiteral(".jpg");
    record.date = QStringLiteral("2004-05-06");
    record.note = QStringLiteral("第一行\r\n第二行");
    return record;
}

} // namespace selvaro::test
