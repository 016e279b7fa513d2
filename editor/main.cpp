// Selvaro: the catalog editor of the media server.
#include "CatalogFolderPrompt.h"
#include "DurableFile.h"
#include "Form_Server.h"
#include "FolderMemory.h"
#include "LargeBlocks.h"
#include "ProgramOptions.h"
#include "WindowIcon.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

bool hasDisplay()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}

void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    selvaro::ReturnLargeBlocksWhenFreed();
    // The command line is read before anything needs a display, so --help
    // and --version work on a server without one.
    const selvaro::ProgramOptions options = selvaro::ParseProgramOptions(argumentsOf(argc, argv), QStringLiteral(SELVARO_VERSION));
    if (options.exitStatus) {
        print(stdout, options.output);
        print(stderr, options.errors);
        return *options.exitStatus;
    }

    if (!hasDisplay()) {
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
    QApplication::setApplicationName(QStringLiteral("selvaro"));
    QApplication::setApplicationVersion(QStringLiteral(SELVARO_VERSION));
    // Matches the installed desktop entry, so desktops pair the window with
    // it; the installed icon where there is one, else the one drawn here.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.selvaro.Selvaro"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("selvaro"), selvaro::WindowIcon()));

    // Qt's own texts (the OK and Cancel of the message boxes, the file
    // dialog) in Simplified Chinese, like the rest of the window.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    selvaro::Toolkit toolkit = selvaro::SystemToolkit();
    const selvaro::FolderMemory memory;
    const std::optional<selvaro::FolderToOpen> folder = selvaro::SettleCatalogFolder(
        selvaro::ChooseCatalogFolder(options.folder, QCoreApplication::applicationDirPath(), memory.LastFolder()),
        *toolkit.messages, *toolkit.folders, nullptr);
    if (!folder)
        return 0; // the operator chose no folder
    // The program's own folder stays the default by its files alone; any
    // other folder is the one the next start opens.
    if (folder->origin != selvaro::FolderOrigin::ProgramFolder)
        memory.Remember(folder->folder);

    selvaro::Form_Server window(folder->folder, std::move(toolkit));
    window.SetCatalogFolder(folder->folder, folder->readOnly);
    window.show();
    return QApplication::exec();
}
