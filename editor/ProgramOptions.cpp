/*
 * Parses the window program's arguments with QCommandLineParser, which needs no application
 * object, into a ProgramOptions. Help and version end at once with status 0 and their text as
 * output; a malformed line ends with status 64 and the problem followed by the usage as errors.
 * Otherwise at most one non-empty folder is kept.
 */
#include "editor/ProgramOptions.h"

#include <QCommandLineParser>

namespace selvaro {

namespace {

constexpr int ExitUsage = 64;

QString usageText()
{
    return QStringLiteral(
        "用法：selvaro [选项] [目录]\n"
        "媒体服务器电影目录的编辑器。\n\n"
        "目录：媒体服务器的目录，即电影目录文件 tarvio.mdb 和设置文件 mediaserver.ini 所在的目录。\n"
        "不指定时：程序所在的目录中有这两个文件之一就用它，否则用上次打开的目录，\n"
        "第一次运行时会询问。\n\n"
        "选项：\n"
        "  -h, --help     显示本帮助\n"
        "  -v, --version  显示版本\n\n"
        "没有显示器的服务器请用命令行工具 selvaro-catalog。\n");
}

} // namespace

ProgramOptions ParseProgramOptions(const QStringList& arguments, const QString& version)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption showVersion(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(showVersion);
    parser.addPositionalArgument(QStringLiteral("folder"), QString());

    ProgramOptions options;
    // Fills the exit status and the error text, the problem followed by the usage, and returns the
    // options for an early return.
    const auto wrong = [&](const QString& problem) {
        options.exitStatus = ExitUsage;
        options.errors = QStringLiteral("selvaro：%1\n\n").arg(problem) + usageText();
        return options;
    };
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // Unknown names come without dashes, so one letter gets one dash and longer names two: x
        // becomes -x, foo becomes --foo.
        return wrong(unknown.isEmpty() ? parser.errorText()
                                       : QStringLiteral("未知的选项：%1").arg(unknown.first().size() == 1
                                                                                 ? QStringLiteral("-") + unknown.first()
                                                                                 : QStringLiteral("--") + unknown.first()));
    }
    // Checked before version, so -h -v gives only the help.
    if (parser.isSet(help)) {
        options.exitStatus = 0;
        options.output = usageText();
        return options;
    }
    if (parser.isSet(showVersion)) {
        options.exitStatus = 0;
        options.output = QStringLiteral("selvaro %1\n").arg(version);
        return options;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return wrong(QStringLiteral("只能指定一个目录：%1").arg(positional.join(QLatin1Char(' '))));
    // An empty argument, such as "" typed on a shell, is refused rather than taken as no folder.
    if (!positional.isEmpty() && positional.first().isEmpty())
        return wrong(QStringLiteral("目录不能是空的"));
    options.folder = positional.value(0);
    return options;
}

} // namespace selvaro
