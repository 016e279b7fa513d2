/*
 * Opens the file through OpenRegularFile so its errno survives, then hands the descriptor to the
 * QFile.
 */
#include "csv/CsvFileOpen.h"

#include "files/FileFailure.h"
#include "files/RegularFile.h"

#include <cerrno>

namespace selvaro {

Status OpenCsvFile(QFile& file, const QString& path)
{
    const QString what = QStringLiteral("无法打开");
    const QString kind = QStringLiteral("文件");
    RegularFileOpening opening = OpenRegularFile(path);
    if (!opening.ok()) {
        // A nonzero found means the path is something other than a regular file.
        if (opening.found != 0)
            return *NotRegularFileFailure(opening.found, path, kind, what);
        return FileFailure(what, kind, path, opening.error);
    }
    if (!file.open(opening.fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return FileFailure(what, kind, path, EIO, file.errorString());
    // Released only once open succeeds, so the descriptor has one owner at a time.
    opening.fd.Release(); // the QFile closes it now
    return Succeeded();
}

} // namespace selvaro
