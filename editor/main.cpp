// Selvaro: the catalog editor of the media server.
#include "DurableFile.h"
#include "Form_Server.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        const QString program = QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "selvaro")).absoluteFilePath();
        std::fprintf(stderr,
                     "selvaro: no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                     "run it under a virtual display with: xvfb-run -a %s\n",
                     program.toLocal8Bit().constData());
        return 1;
    }

    // A file-size limit fails a write (the settings file, the catalog) with
    // EFBIG, which the window reports, instead of ending the program.
    selvaro::IgnoreFileSizeLimitSignal();

    QApplication app(argc, argv);

    // Qt's own texts (the OK and Cancel of the message boxes, the file
    // dialog) in Simplified Chinese, like the rest of the window.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    selvaro::Form_Server window(QCoreApplication::applicationDirPath());
    window.show();
    return QApplication::exec();
}
