#pragma once

#include "Result.h"

#include <QByteArrayView>
#include <QString>

namespace selvaro {

// A file written whole beside its destination and only then moved into place,
// so a failed or cancelled write never leaves half a file under the chosen
// name. Dropped without commit(), the scratch file is removed.
class ScratchFile
{
public:
    static Result<ScratchFile> create(const QString& destination);

    ScratchFile(ScratchFile&& other) noexcept;
    ScratchFile& operator=(ScratchFile&&) = delete;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile();

    Status write(QByteArrayView bytes);

    // Flushes to disk and moves the file into place. An existing destination is
    // replaced only when `replace` says the operator confirmed it; otherwise
    // the move refuses (EEXIST) and the scratch file goes.
    Status commit(bool replace);

private:
    ScratchFile(QString destination, QString scratch, int fd);
    Failure failure(int error, const QString& what) const;

    QString m_destination;
    QString m_scratch;
    int m_fd = -1;
};

} // namespace selvaro
