#pragma once

#include "check/CheckFinding.h"
#include "common/Result.h"

#include <QByteArray>
#include <QString>

namespace selvaro {

// The findings as CSV in UTF-8 with a byte-order mark: a header line
// (类别,类型,标题,路径,说明) and one record per finding.
Result<QByteArray> FindingsCsv(const Findings& findings);

// Writes FindingsCsv to `path` with the durable writer: the file is whole or,
// when the write fails, as it was. A file already there is replaced only
// when `replaceExisting` says the operator confirmed it (else EEXIST), and
// never when it is one of the files of `catalogPath`'s folder that are the
// operator's (the catalog, its journals, the settings file, backups...).
Status WriteFindingsCsv(const QString& path, const Findings& findings, bool replaceExisting,
                        const QString& catalogPath);

} // namespace selvaro
