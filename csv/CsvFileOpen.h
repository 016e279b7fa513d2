#pragma once

#include "common/Result.h"

#include <QFile>
#include <QString>

namespace selvaro {

// Opens the CSV file at `path` for reading into `file`. QFile keeps no errno,
// so the file is opened here: a missing file is reported as missing (ENOENT),
// a refused one as refused, each with its Chinese text. A folder, FIFO or
// device is refused before it is opened: a FIFO would wait for a writer.
Status OpenCsvFile(QFile& file, const QString& path);

} // namespace selvaro
