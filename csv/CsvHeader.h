#pragma once

#include "CsvReader.h"
#include "Result.h"

#include <QStringList>

namespace selvaro {

// The catalog's seven columns in table order, as the CSV header names them.
QStringList catalogCsvColumns();

// The column of the table mov each field of a CSV header row stands for: the
// seven by their English names (any case) or by the window's captions (类型,
// 电影文件, 片名, 演员, 图片, 收录日期, 简介); any other name is an extra
// column of that name. A header without a name, with a name twice, or without
// any of the seven is refused.
Result<QStringList> MatchCsvHeader(const CsvRecord& header);

} // namespace selvaro
