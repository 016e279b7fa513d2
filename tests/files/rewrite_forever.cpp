// The writer child of the kill test: rewrites PATH with two versions in
// turn, for ever, until it is killed.
#include "files/DurableFile.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

using namespace selvaro;

int main(int argc, char* argv[])
{
    if (argc != 4)
        return 64;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray versions[] = {QByteArray(argv[2]), QByteArray(argv[3])};
    const qsizetype sizes[] = {versions[0].toLongLong(), versions[1].toLongLong()};
    for (unsigned long round = 0;; ++round) {
        const int which = static_cast<int>(round % 2);
        const Status written = WriteFileDurably(path, QByteArray(sizes[which], which == 0 ? 'A' : 'B'));
        if (!written.ok()) {
            std::fprintf(stderr, "%d %s\n", written.failure().number, written.failure().description.toUtf8().constData());
            return 1;
        }
    }
}
