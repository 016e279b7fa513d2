#pragma once

#include "check/CatalogCheck.h"

#include <QList>
#include <QPair>
#include <QString>

#include <mutex>

namespace selvaro::test {

// Keeps what a check reports, for any thread to look at.
class CheckRecorder final : public CheckListener
{
public:
    void Found(Findings findings) override;
    void Progress(qint64 done, qint64 total) override;

    Findings findings() const;
    qint64 lastDone() const;
    int progressReports() const;

    // (kind name, path) of every finding of `kind`s, sorted; all kinds when empty.
    QList<QPair<QString, QString>> kindsAndPaths() const;
    // The movies with a finding of `kind`, sorted.
    QList<qsizetype> moviesWith(FindingKind kind) const;
    int count(FindingKind kind) const;

private:
    mutable std::mutex m_mutex;
    Findings m_findings;
    qint64 m_done = 0;
    int m_reports = 0;
};

// Movies from terse rows: type, title, movie files, picture, date.
MovieRecord Movie(const QString& type, const QString& title, const QString& files, const QString& picture,
                  const QString& date = QStringLiteral("2024-01-01"));

} // namespace selvaro::test
