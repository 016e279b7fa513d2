// selvaro-catalog: the catalog folder's tool for servers without a display.
#include "cli/CommandLine.h"
#include "files/DurableFile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    // A file-size limit fails the write (EFBIG, reported) rather than ending
    // the program halfway through a backup or an import.
    selvaro::IgnoreFileSizeLimitSignal();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("selvaro-catalog"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SELVARO_VERSION));

    // The command-line parser's own texts in Simplified Chinese, like ours.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    return selvaro::cli::RunCommandLine(QCoreApplication::arguments());
}
