// A picture of the scan's preview, for trying it as an operator would: scans
// the movie folder of a catalog folder (read-only) and saves the preview
// dialog as a PNG under whatever display Qt is given (offscreen will do).
//
//   scan_preview_shot FOLDER OUT.png
#include "scan/KnownMovies.h"
#include "scan/MovieScan.h"
#include "catalog/NewMovieTexts.h"
#include "editor/scan/ScanPreviewDialog.h"

#include <QApplication>
#include <QDate>

#include <cstdio>

using namespace selvaro;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: scan_preview_shot FOLDER OUT.png\n");
        return 64;
    }
    const Result<ScanCatalog> catalog = ReadScanCatalog(QString::fromLocal8Bit(argv[1]), QString::fromLatin1(SystemMountTable));
    if (!catalog) {
        std::fprintf(stderr, "%s\n", qPrintable(catalog.failure().description));
        return 1;
    }
    ScanOptions options;
    options.movieFolder = catalog.value().movieFolder;
    options.pictureFolder = catalog.value().pictureFolder;
    options.chosenType = catalog.value().known.Types().value(0);
    options.today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    options.defaultSynopsis = QString::fromUtf8(DefaultSynopsis);
    const ScanReport report = ScanForNewMovies(options, catalog.value().known, {});
    ScanPreviewDialog dialog(report, catalog.value().known.Types());
    dialog.resize(1280, 720);
    dialog.show();
    QApplication::processEvents();
    return dialog.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
