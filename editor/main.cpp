// Selvaro: the catalog editor of the media server.
#include "editor/CatalogFolderPrompt.h"
#include "files/DurableFile.h"
#include "editor/Form_Server.h"
#include "catalogfolder/FolderMemory.h"
#include "editor/LargeBlocks.h"
#include "editor/ProgramOptions.h"
#include "editor/WindowIcon.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// Where the window's display is meant to be: the platform asked for, the
// Wayland display, or the X display; empty where none is set.
QString displayNamed()
{
    for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return QStringLiteral("%1（%2）").arg(QString::fromLocal8Bit(value), QString::fromLatin1(variable));
    }
    return QString();
}

QString programPath(int argc, char* argv[])
{
    return QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "selvaro")).absoluteFilePath();
}

QString g_programPath;

// While the application starts: Qt ends the program (abort, a core file)
// when the display it is given does not answer, as a DISPLAY left over from
// an earlier login does; here it ends with a line that says so instead,
// before anything was opened.
void refuseWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        print(stderr, qFormatLogMessage(type, context, message) + QLatin1Char('\n'));
        return;
    }
    print(stderr, QStringLiteral("selvaro：连接不上显示器 %1，窗口无法打开。请检查显示器，或在虚拟显示器上运行：xvfb-run -a %2\n")
                      .arg(displayNamed(), g_programPath));
    std::fflush(stderr);
    std::_Exit(1);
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

    g_programPath = programPath(argc, argv);
    if (displayNamed().isEmpty()) {
        print(stderr, QStringLiteral("selvaro：没有显示器（DISPLAY 与 WAYLAND_DISPLAY 都没有设置），窗口无法打开"
                                     "（命令行工具 selvaro-catalog 不需要显示器）。请在虚拟显示器上运行：xvfb-run -a %1\n")
                          .arg(g_programPath));
        return 1;
    }

    // A file-size limit fails a write (the settings file, the catalog) with
    // EFBIG, which the window reports, instead of ending the program.
    selvaro::IgnoreFileSizeLimitSignal();

    const QtMessageHandler previousHandler = qInstallMessageHandler(refuseWithoutDisplay);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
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
