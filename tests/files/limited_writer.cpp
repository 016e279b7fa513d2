// The writer child of the file-size-limit tests: sets RLIMIT_FSIZE, then
// writes, and prints the failure's number and description (0 on success).
// It does not touch SIGXFSZ itself: the writer must keep it from ending the
// program.
#include "files/DurableFile.h"
#include "settings/Settings.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

using namespace selvaro;

int main(int argc, char* argv[])
{
    if (argc < 4)
        return 64;
    const rlim_t limit = std::strtoull(argv[1], nullptr, 10);
    const struct rlimit fileSize {limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
        return 65;

    const QByteArray mode = argv[2];
    const QString path = QString::fromLocal8Bit(argv[3]);
    Status status = Succeeded();
    if (mode == "bytes" && argc == 5) {
        status = WriteFileDurably(path, QByteArray(QByteArray(argv[4]).toLongLong(), 'n'));
    } else if (mode == "setting" && argc == 6) {
        status = WriteSetting(path, QString::fromUtf8(SettingsSection), QString::fromUtf8(argv[4]),
                              QString::fromUtf8(argv[5]));
    } else {
        return 64;
    }
    if (status.ok()) {
        std::printf("0\n");
        return 0;
    }
    std::printf("%d\n%s", status.failure().number, status.failure().description.toUtf8().constData());
    return 1;
}
