#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace selvaro::test {

// What the writer child (tests/files/limited_writer) did under a file-size
// limit (RLIMIT_FSIZE): a limit needs no root, and a write past it fails
// with EFBIG, or ends a process that does not ignore SIGXFSZ.
struct ChildOutcome
{
    bool exitedNormally = false; // not ended by a signal
    int exitCode = -1;
    int number = 0;              // the failure's number, 0 when it succeeded
    QString description;
};

// Runs the child with `limit` bytes as its file-size limit and `arguments`:
//   bytes PATH SIZE             WriteFileDurably(PATH, SIZE bytes)
//   setting PATH KEY VALUE      WriteSetting(PATH, "设置", KEY, VALUE)
inline ChildOutcome RunWithFileSizeLimit(qint64 limit, const QStringList& arguments)
{
    QProcess child;
    child.start(QStringLiteral(SELVARO_LIMITED_WRITER), QStringList{QString::number(limit)} + arguments);
    ChildOutcome outcome;
    if (!child.waitForFinished(120000))
        return outcome;
    outcome.exitedNormally = child.exitStatus() == QProcess::NormalExit;
    outcome.exitCode = child.exitCode();
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    outcome.number = output.section(u'\n', 0, 0).toInt();
    outcome.description = output.section(u'\n', 1);
    return outcome;
}

} // namespace selvaro::test
