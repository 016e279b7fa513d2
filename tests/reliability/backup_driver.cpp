// Takes backups of a catalog, or restores two copies into it in turn, until
// killed; prints "done <n>" after each one that finished.
//
// Usage: selvaro_backup_driver <catalog> backup
//        selvaro_backup_driver <catalog> restore <copy 0> <copy 1>

#include "backups/CatalogBackup.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace selvaro;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool backup = args.size() == 2 && args[1] == QLatin1String("backup");
    const bool restore = args.size() == 4 && args[1] == QLatin1String("restore");
    if (!backup && !restore) {
        std::fprintf(stderr, "usage: selvaro_backup_driver <catalog> backup | restore <copy 0> <copy 1>\n");
        return 64;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (qint64 n = 0;; ++n) {
        const QDateTime now = QDateTime::currentDateTime();
        const bool done = backup ? TakeBackup(args[0], now).ok()
                                 : RestoreBackup(args[0], args[2 + int(n % 2)], now).ok();
        if (!done) {
            std::fprintf(stderr, "failed at %lld\n", static_cast<long long>(n));
            return 1;
        }
        std::printf("done %lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}
