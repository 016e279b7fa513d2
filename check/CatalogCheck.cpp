// The check's conductor: reviews the catalog itself while a scan thread goes
// through the file system, passes on what both find, and watches the clock of
// every file-system call. A call that outlasts the time limit is abandoned
// with its thread; its share is reported as not answering and a new scan
// goes on behind it.
#include "check/CatalogCheck.h"

#include "check/CatalogReview.h"
#include "check/PathScan.h"

#include <QSet>

namespace selvaro {
namespace {

// How often the conductor looks at the scan: results stream at this pace and
// a cancel takes at most this long, plus the review's own check interval.
constexpr std::chrono::milliseconds PollInterval{100};

class Conductor
{
public:
    Conductor(std::shared_ptr<const CheckInput> input, const CheckOptions& options, CheckListener& listener,
              const std::atomic_bool& cancel)
        : m_listener(listener), m_cancel(cancel)
    {
        // The movies are shared with scan threads that may outlive this call.
        m_movies = std::shared_ptr<const std::vector<MovieRecord>>(input, &input->movies);
        m_scanInput.movies = m_movies;
        m_scanInput.locator = std::make_shared<const PathLocator>(PathResolver(options.mountTable), input->movieFolder,
                                                                  input->pictureFolder);
        m_scanInput.fileSystem = options.fileSystem ? options.fileSystem : SystemFileSystem();
        m_scanInput.timeLimit = options.timeLimit;
    }

    CheckSummary Run()
    {
        // Count the paths first, so progress has its total from the start.
        for (const MovieRecord& movie : *m_movies)
            ForEachMoviePath(movie, [&](QStringView, bool) { ++m_summary.paths; });
        m_listener.Progress(0, m_summary.paths);

        startScan(ScanPosition{});
        CatalogReview review = ReviewCatalog(*m_movies, *m_scanInput.locator, m_cancel);
        if (review.cancelled)
            return cancelled();
        deliver(std::move(review.findings));
        m_named = std::make_shared<const NamedFiles>(std::move(review.named));
        giveNames();

        for (;;) {
            Findings found;
            bool finished = false;
            bool hung = false;
            ScanPosition position;
            QString hungKey;
            QString hungPlace;
            qint64 done = 0;
            {
                std::unique_lock lock(m_channel->mutex);
                m_channel->wake.wait_for(lock, PollInterval, [&] { return m_channel->finished; });
                found.swap(m_channel->findings);
                finished = m_channel->finished;
                done = m_channel->pathsDone;
                m_present = m_channel->present;
                if (!finished && m_channel->inCall
                    && std::chrono::steady_clock::now() - m_channel->callStart > m_scanInput.timeLimit) {
                    m_channel->abandoned = true;
                    hung = true;
                    position = m_channel->position;
                    hungKey = m_channel->callKey;
                    hungPlace = m_channel->callPlace;
                }
            }
            deliver(std::move(found));
            m_summary.checked = m_doneBefore + done;
            m_listener.Progress(m_summary.checked, m_summary.paths);
            if (m_cancel.load())
                return cancelled();
            if (finished)
                break;
            if (hung)
                abandon(position, hungKey, hungPlace, done);
        }
        m_summary.present = m_presentBefore + m_present;
        return m_summary;
    }

private:
    void startScan(ScanPosition from)
    {
        m_channel = std::make_shared<ScanChannel>();
        if (m_named)
            m_channel->named = m_named;
        StartScan(m_scanInput, from, m_hung, m_channel);
    }

    void giveNames()
    {
        {
            std::lock_guard lock(m_channel->mutex);
            m_channel->named = m_named;
        }
        m_channel->wake.notify_all();
    }

    // The scan's call hung: report what it was on, and go on behind it with
    // a new scan that takes the share (or folder) as not answering.
    void abandon(const ScanPosition& position, const QString& key, const QString& place, qint64 done)
    {
        m_channel->wake.notify_all();
        m_hung.insert(key);
        m_doneBefore += done;
        m_presentBefore += m_present;
        m_present = 0;
        const QString detail = NoAnswerDetail(place, m_scanInput.timeLimit);
        ScanPosition next = position;
        if (position.inStrays) {
            const auto& setting = m_scanInput.locator->Settings()[size_t(position.strayFolder)];
            deliver({Finding{FindingKind::Unreachable, -1, {}, {}, setting.stored,
                             detail + QStringLiteral("；没有检查这个文件夹里的多余文件")}});
            ++next.strayFolder;
        } else {
            const MovieRecord& movie = (*m_movies)[size_t(position.movie)];
            QString stored;
            qsizetype piece = 0;
            ForEachMoviePath(movie, [&](QStringView path, bool) {
                if (piece++ == position.piece)
                    stored = path.toString();
            });
            deliver({Finding{FindingKind::Unreachable, position.movie, movie.type, movie.name, stored, detail}});
            ++m_doneBefore;
            ++next.piece;
        }
        startScan(next);
    }

    CheckSummary cancelled()
    {
        {
            std::lock_guard lock(m_channel->mutex);
            m_channel->cancelled = true;
        }
        m_channel->wake.notify_all();
        m_summary.present = m_presentBefore + m_present;
        m_summary.cancelled = true;
        return m_summary;
    }

    void deliver(Findings findings)
    {
        if (findings.empty())
            return;
        for (const Finding& finding : findings)
            ++m_summary.counts[size_t(finding.kind)];
        m_listener.Found(std::move(findings));
    }

    CheckListener& m_listener;
    const std::atomic_bool& m_cancel;
    std::shared_ptr<const std::vector<MovieRecord>> m_movies;
    ScanInput m_scanInput;
    std::shared_ptr<ScanChannel> m_channel;
    std::shared_ptr<const NamedFiles> m_named;
    QSet<QString> m_hung;
    CheckSummary m_summary;
    qint64 m_doneBefore = 0; // paths done by scans given up on, their hung paths included
    qint64 m_presentBefore = 0;
    qint64 m_present = 0;
};

} // namespace

bool CheckSummary::FoundProblems() const
{
    for (int kind = 0; kind < FindingKindCount; ++kind) {
        if (counts[size_t(kind)] > 0 && !IsInformational(FindingKind(kind)))
            return true;
    }
    return false;
}

QString CheckSummaryText(const CheckSummary& summary, qint64 findings)
{
    const QString paths = QStringLiteral("%1 个路径中 %2 个存在").arg(summary.checked).arg(summary.present);
    if (summary.cancelled)
        return QStringLiteral("检查已取消：已检查%1，发现 %2 项。").arg(paths).arg(findings);
    if (findings == 0)
        return QStringLiteral("检查完成：%1，没有发现问题。").arg(paths);
    return QStringLiteral("检查完成：%1，发现 %2 项。").arg(paths).arg(findings);
}

CheckSummary RunCheck(std::shared_ptr<const CheckInput> input, const CheckOptions& options, CheckListener& listener,
                      const std::atomic_bool& cancel)
{
    return Conductor(std::move(input), options, listener, cancel).Run();
}

int RunningCheckThreads()
{
    return RunningScans();
}

} // namespace selvaro
