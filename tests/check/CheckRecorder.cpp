/*
 * Collects what a check reports, possibly from several threads, behind one mutex, and gives tests
 * copies of it: the raw findings, sorted kind and path pairs, sorted movie indexes or counts per
 * kind. Movie builds a MovieRecord from the few fields tests set.
 */
#include "tests/check/CheckRecorder.h"

#include <algorithm>

namespace selvaro::test {

void CheckRecorder::Found(Findings findings)
{
    std::lock_guard lock(m_mutex);
    for (Finding& finding : findings)
        m_findings.push_back(std::move(finding));
}

// The total is ignored; only the latest done value is kept, and each call is counted.
void CheckRecorder::Progress(qint64 done, qint64)
{
    std::lock_guard lock(m_mutex);
    m_done = done;
    ++m_reports;
}

Findings CheckRecorder::findings() const
{
    std::lock_guard lock(m_mutex);
    return m_findings;
}

qint64 CheckRecorder::lastDone() const
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

int CheckRecorder::progressReports() const
{
    std::lock_guard lock(m_mutex);
    return m_reports;
}

// Sorting after taking the copy makes the result independent of the order the findings arrived in.
QList<QPair<QString, QString>> CheckRecorder::kindsAndPaths() const
{
    QList<QPair<QString, QString>> pairs;
    for (const Finding& finding : findings())
        pairs.append({FindingKindName(finding.kind), finding.path});
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

QList<qsizetype> CheckRecorder::moviesWith(FindingKind kind) const
{
    QList<qsizetype> movies;
    for (const Finding& finding : findings()) {
        if (finding.kind == kind)
            movies.append(finding.movie);
    }
    std::sort(movies.begin(), movies.end());
    return movies;
}

int CheckRecorder::count(FindingKind kind) const
{
    const Findings all = findings();
    return int(std::count_if(all.begin(), all.end(), [&](const Finding& f) { return f.kind == kind; }));
}

MovieRecord Movie(const QString& type, const QString& title, const QString& files, const QString& picture,
                  const QString& date)
{
    // Files come before title in the record, unlike the parameters.
    return MovieRecord{type, files, title, QString(), picture, date, QString()};
}

} // namespace selvaro::test
