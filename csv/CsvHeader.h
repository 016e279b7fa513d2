#pragma once

#include "csv/CsvReader.h"
#include "common/Result.h"

#include <QStringList>

namespace selvaro {

// The catalog's seven columns in table order, as the CSV header names them.
QStringList catalogCsvColumns();

// What a CSV header row stands for: the column of mov for each field, and
// those of them that mov lacks (columns an import would add).
struct CsvHeaderColumns
{
    QStringList columns;
    QStringList added;
};

// Matches a CSV header row: the seven by their English names (any case) or by
// the window's captions (类型, 电影文件, 片名, 演员, 图片, 收录日期, 简介); any
// other name is a column of that name, one of `existing` (mov's columns, any
// case) or a new one. A header without a name, with a name twice, without any
// of the seven, or with a column named like a row id (rowid, oid, _rowid_,
// any case: it would hide the row id and the catalog could no longer be
// opened) is refused, naming it.
Result<CsvHeaderColumns> MatchCsvHeader(const CsvRecord& header, const QStringList& existing = {});

// Why the columns in `added` are not simply added, naming them.
Failure NewCsvColumnsFailure(const QStringList& added);

} // namespace selvaro
