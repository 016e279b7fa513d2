#include "cli/Console.h"

#include "cli/ExitCodes.h"
#include "files/FileFailure.h"

#include <cstdio>

#include <unistd.h>

namespace selvaro::cli {

namespace {

void write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

Console::Console(QString commandName)
    : m_commandName(commandName), m_prefix(QStringLiteral("selvaro-catalog %1：").arg(commandName)), m_progress(::isatty(STDERR_FILENO) == 1)
{
}

void Console::Line(const QString& text) const
{
    write(stdout, text + QLatin1Char('\n'));
}

int Console::Fail(const Failure& failure) const
{
    EndProgress();
    // One line, so a script's log keeps one failure per line: a description
    // that lists (the rows of a CSV file) goes on after its colon.
    QString description = failure.description;
    description.replace(QStringLiteral("：\n"), QStringLiteral("：")).replace(QLatin1Char('\n'), QStringLiteral("；"));
    // The number says what it is (an errno or an SQLite result code) and what
    // it means, after the description, which scripts match on.
    if (const QString number = FailureNumberText(failure); !number.isEmpty())
        description += QStringLiteral("；") + number;
    write(stderr, m_prefix + QStringLiteral("错误号：%1，描述：%2\n").arg(failure.number).arg(description));
    return ExitFailed;
}

void Console::Warn(const QString& text) const
{
    EndProgress();
    write(stderr, m_prefix + text + QLatin1Char('\n'));
}

void Console::Progress(const QString& what, qint64 done, qint64 total) const
{
    if (!m_progress)
        return;
    m_progressShown = true;
    write(stderr, QStringLiteral("\r\x1b[K%1 %2/%3").arg(what).arg(done).arg(total));
}

void Console::EndProgress() const
{
    if (!m_progressShown)
        return;
    m_progressShown = false;
    write(stderr, QStringLiteral("\n"));
}

} // namespace selvaro::cli
