#pragma once

#include "common/Result.h"

#include <QString>

namespace selvaro::cli {

// What a subcommand prints. Results go to standard output; failures, in
// Chinese with their number and description, and progress go to standard
// error; progress only when standard error is a terminal, so logs and pipes
// get nothing extra.
class Console
{
public:
    explicit Console(QString commandName);

    const QString& CommandName() const { return m_commandName; }

    void Line(const QString& text) const;
    // Prints the failure and returns ExitFailed.
    int Fail(const Failure& failure) const;
    void Warn(const QString& text) const;

    bool ShowsProgress() const { return m_progress; }
    // One line rewritten in place: "what done/total".
    void Progress(const QString& what, qint64 done, qint64 total) const;
    // Ends the progress line, if one is shown.
    void EndProgress() const;

private:
    QString m_commandName;
    QString m_prefix;
    bool m_progress = false;
    mutable bool m_progressShown = false;
};

} // namespace selvaro::cli
