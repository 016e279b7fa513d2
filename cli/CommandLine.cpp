/*
 * Parses `selvaro-catalog <command> [options]`. Top-level --help and --version are answered first.
 * The command name is then looked up in Subcommands(), and a QCommandLineParser is built with the
 * shared --folder and -h options plus the command's own. The arguments are checked in a fixed
 * order; only after that is the folder resolved and the command's run called with a CommandRun.
 * Every usage problem prints its message and the matching help to standard error and returns
 * ExitUsage, while help and version go to standard output and return ExitDone.
 */
#include "cli/CommandLine.h"

#include "cli/CommandFolder.h"
#include "cli/ExitCodes.h"
#include "cli/HelpLayout.h"
#include "cli/Subcommands.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace selvaro::cli {

namespace {

const QString ProgramName = QStringLiteral("selvaro-catalog");

// Converts to the locale's encoding and flushes after each write, so every message is out before
// the program goes on or exits.
void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString overview()
{
    QString text = QStringLiteral("用法：selvaro-catalog <命令> [--folder 目录] [选项]\n");
    text += FitHelpToTerminal(
        QStringLiteral("媒体服务器目录（目录文件 tarvio.mdb 与设置文件 mediaserver.ini）的命令行工具，不需要显示器。\n"));
    text += QStringLiteral("\n命令：\n");
    // Names are padded to the longest one so the summaries start in one column; with names of 6
    // and 11 characters, both are padded to 11.
    int width = 0;
    for (const Subcommand& command : Subcommands())
        width = std::max(width, static_cast<int>(qstrlen(command.name)));
    QString commands;
    for (const Subcommand& command : Subcommands())
        commands += QStringLiteral("  %1  %2\n")
                        .arg(QString::fromUtf8(command.name).leftJustified(width), QString::fromUtf8(command.summary));
    text += FitHelpToTerminal(commands);
    text += QStringLiteral("\n每个命令都接受：\n");
    text += FitHelpToTerminal(QStringLiteral(
        "  --folder 目录  要处理的目录（默认：程序所在的目录中有 tarvio.mdb 或 mediaserver.ini 时用它，"
        "否则用窗口程序上次打开的目录）\n"
        "  -h, --help     显示该命令的帮助\n"));
    text += QStringLiteral(
        "\n"
        "  selvaro-catalog --help     显示本帮助\n"
        "  selvaro-catalog --version  显示版本\n\n"
        "退出状态：0 完成；1 失败（错误号和描述写到标准错误）；\n"
        "          2 检查发现问题；64 命令行有误。\n");
    return text;
}

int usageError(const QString& problem)
{
    print(stderr, QStringLiteral("%1：%2\n\n").arg(ProgramName, problem) + overview());
    return ExitUsage;
}

int subcommandUsage(const CommandRun& run, const QString& problem)
{
    print(stderr, QStringLiteral("%1 %2：%3\n\n").arg(ProgramName, run.console.CommandName(), problem) + run.helpText);
    return ExitUsage;
}

// The parser's help, its usage line naming the subcommand rather than the
// path the program was started by.
QString helpTextFor(const QCommandLineParser& parser, const QString& programPath, const Subcommand& command)
{
    QString text = parser.helpText();
    // Qt's usage line starts with the path given as argument 0. Only its first occurrence is
    // replaced; if the path is not found, the text stays as Qt wrote it.
    const qsizetype at = text.indexOf(programPath);
    if (at >= 0)
        text.replace(at, programPath.size(), ProgramName + QLatin1Char(' ') + QString::fromUtf8(command.name));
    return FitHelpToTerminal(text);
}

} // namespace

int RunCommandLine(const QStringList& arguments)
{
    // An empty argument list still gets a name to print in the usage line.
    const QString programPath = arguments.value(0, ProgramName);
    const QStringList rest = arguments.mid(1);
    if (rest.isEmpty())
        return usageError(QStringLiteral("缺少命令"));
    // Only the first argument after the program decides between help, version and a command; an
    // option placed before the command name is refused below as unknown.
    const QString& first = rest.first();
    if (first == QLatin1String("-h") || first == QLatin1String("--help")) {
        print(stdout, overview());
        return ExitDone;
    }
    if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
        print(stdout, QStringLiteral("%1 %2\n").arg(ProgramName, QCoreApplication::applicationVersion()));
        return ExitDone;
    }
    const auto& all = Subcommands();
    const auto command = std::find_if(all.begin(), all.end(), [&](const Subcommand& candidate) {
        return first == QString::fromUtf8(candidate.name);
    });
    if (command == all.end())
        return usageError(first.startsWith(QLatin1Char('-')) ? QStringLiteral("命令之前的未知选项：%1").arg(first)
                                                       : QStringLiteral("未知的命令：%1").arg(first));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(command->summary));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示该命令的帮助"));
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("要处理的目录（默认：程序所在的目录中有目录文件时用它，否则用上次打开的目录）"),
                                    QStringLiteral("目录"));
    parser.addOption(folder);
    parser.addOption(help);
    if (command->addOptions)
        command->addOptions(parser);

    const QString helpText = helpTextFor(parser, programPath, *command);
    // The subcommand's name is dropped and the program path put back in front, because the parser
    // takes the first element as the program.
    if (!parser.parse(QStringList{programPath} + rest.mid(1))) {
        print(stderr, QStringLiteral("%1 %2：%3\n\n").arg(ProgramName, first, parser.errorText()) + helpText);
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        print(stdout, helpText);
        return ExitDone;
    }

    // minArguments and maxArguments bound the positional arguments; mid(maxArguments) holds
    // exactly the surplus, which is empty when the count is within range.
    if (parser.positionalArguments().size() < command->minArguments) {
        print(stderr, QStringLiteral("%1 %2：缺少参数\n\n").arg(ProgramName, first) + helpText);
        return ExitUsage;
    }
    if (const QStringList extra = parser.positionalArguments().mid(command->maxArguments); !extra.isEmpty()) {
        print(stderr, QStringLiteral("%1 %2：多余的参数：%3\n\n").arg(ProgramName, first, extra.join(QLatin1Char(' '))) + helpText);
        return ExitUsage;
    }
    // The command's own check runs only after parsing succeeded and the counts passed, and before
    // any folder is looked at.
    if (const QString problem = command->usageProblem ? command->usageProblem(parser) : QString(); !problem.isEmpty()) {
        print(stderr, QStringLiteral("%1 %2：%3\n\n").arg(ProgramName, first, problem) + helpText);
        return ExitUsage;
    }
    // An explicitly empty --folder value is a usage error rather than a request for the default
    // folder.
    if (parser.isSet(folder) && parser.value(folder).isEmpty()) {
        print(stderr, QStringLiteral("%1 %2：--folder 后面需要一个目录\n\n").arg(ProgramName, first) + helpText);
        return ExitUsage;
    }
    const Console console(first);
    const FolderMemory memory;
    // Folder resolution comes after every usage check, so a wrong command line is reported as a
    // usage error even where no folder can be found.
    Result<CommandFolder> resolved =
        ResolveCommandFolder(parser.value(folder), QCoreApplication::applicationDirPath(), memory);
    if (!resolved)
        return console.Fail(resolved.failure());
    // subcommandUsage is passed along so a command can report its own usage errors with the same
    // layout and exit status.
    const CommandRun run{parser, resolved.value().folder, resolved.value().state, console, &subcommandUsage, helpText};
    return command->run(run);
}

} // namespace selvaro::cli
