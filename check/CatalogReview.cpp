/*
 * Reviews the catalog's own rows without touching the file system. One pass flags each movie with
 * a blank title, a date that is not a real yyyy-mm-dd, or no movie file. The same pass records
 * each title and movie-file path as a PathRef holding a hash, the movie and the path's piece.
 * Sorting brings equal hashes together, and forEachGroup confirms each run by exact key before
 * handing groups of two or more to the title and shared-file reports. Names under folder settings
 * go into NamedFiles, which Add fills during the pass and Seal sorts before any Names lookup.
 */
#include "check/CatalogReview.h"

#include "check/FoldedText.h"
#include "check/TitleKey.h"

#include <QDate>
#include <QHash>
#include <QHashFunctions>
#include <QStringList>

namespace selvaro {
namespace {

bool isNetwork(const StoredPathPlace& place)
{
    // A path on a share counts as network even when the share is not mounted, so its key is folded
    // either way.
    return place.kind == StoredPathPlace::Kind::OnShare || place.kind == StoredPathPlace::Kind::ShareNotMounted;
}

// One key per file, however the stored path spells it: network names compare
// without regard to case, local names exactly.
QString fileKey(const LocatedPath& located, QStringView stored)
{
    const bool network = isNetwork(located.Place());
    const auto folded = [&](QStringView text) { return network ? FoldedText(text).View().toString() : text.toString(); };
    // There are three key forms, each with its own lead: a setting digit and a colon before the
    // name, '?' before the normalised stored path when no local place was found, and '/' before
    // the local path. For example, setting 1 with the name Film.mkv gives "1:Film.mkv", folded
    // first when it is on a share.
    if (located.setting >= 0)
        return QChar(u'0' + located.setting) + QLatin1Char(':') + folded(located.name);
    if (located.place.local.isEmpty())
        return QStringLiteral("?") + folded(NormalStoredPath(stored.toString()));
    return QStringLiteral("/") + folded(located.place.local);
}

// The hash of fileKey(located, stored), without building it. `namedKey`:
// NamedFiles' key of a name in a folder setting, the hash of its folded
// spelling, which a network name's key starts from.
quint64 fileKeyHash(const LocatedPath& located, QStringView stored, size_t namedKey)
{
    const bool network = isNetwork(located.Place());
    const auto hash = [&](QStringView text, size_t seed) {
        return quint64(network ? qHash(FoldedText(text).View(), seed) : qHash(text, seed));
    };
    // Equal keys must give equal hashes, since only refs with equal hashes are ever compared by
    // key. The seeds only spread the forms apart, and fileKey settles any collision. A network
    // name reuses namedKey, already the hash of its folded spelling, mixed with the setting so one
    // name under two settings hashes apart.
    if (located.setting >= 0)
        return network ? quint64(namedKey) ^ (quint64(located.setting + 1) * 0x9E3779B97F4A7C15ull)
                       : hash(located.name, size_t(located.setting));
    if (located.place.local.isEmpty())
        return hash(NormalStoredPath(stored.toString()), 2);
    return hash(located.place.local, 3);
}

// The distinct titles of the movies `which` that `include` accepts, each in
// corner brackets.
template <typename Include>
QString quotedTitles(const std::vector<MovieRecord>& movies, const std::vector<qsizetype>& which, Include&& include)
{
    // Keeps the first spelling of each title in the order of `which`, so the titles come out as
    // 「A」「B」.
    QStringList titles;
    for (const qsizetype i : which) {
        if (include(i) && !titles.contains(movies[size_t(i)].name))
            titles.append(movies[size_t(i)].name);
    }
    return QStringLiteral("「") + titles.join(QStringLiteral("」「")) + QStringLiteral("」");
}

Finding movieFinding(FindingKind kind, const std::vector<MovieRecord>& movies, qsizetype i, QString path, QString detail)
{
    const MovieRecord& movie = movies[size_t(i)];
    return Finding{kind, i, movie.type, movie.name, std::move(path), std::move(detail)};
}

// Movies that share one loose title key: exact duplicates, remakes and
// near-equal spellings.
void reviewTitleGroup(const std::vector<MovieRecord>& movies, const std::vector<qsizetype>& group, Findings& findings)
{
    // Gather by exact title, in table order.
    std::vector<std::vector<qsizetype>> byTitle;
    // A linear search over the exact titles met so far keeps the groups in order of first
    // appearance.
    for (const qsizetype i : group) {
        auto same = std::find_if(byTitle.begin(), byTitle.end(), [&](const std::vector<qsizetype>& g) {
            return movies[size_t(g.front())].name == movies[size_t(i)].name;
        });
        if (same == byTitle.end())
            byTitle.push_back({i});
        else
            same->push_back(i);
    }

    for (const std::vector<qsizetype>& titled : byTitle) {
        QStringList dates;
        for (const qsizetype i : titled) {
            if (!dates.contains(movies[size_t(i)].date))
                dates.append(movies[size_t(i)].date);
        }
        for (const qsizetype i : titled) {
            const QString& date = movies[size_t(i)].date;
            // The count includes the movie itself, so anything above one means another row has
            // this title and date. For three rows titled X and dated 2001-05-01, 2001-05-01 and
            // 2004-03-02, the first two get SameTitleAndDate with count 2. All three get
            // SameTitleOtherDate listing both dates.
            const auto sameDate = std::count_if(titled.begin(), titled.end(),
                                                [&](qsizetype j) { return movies[size_t(j)].date == date; });
            if (sameDate > 1)
                findings.push_back(movieFinding(FindingKind::SameTitleAndDate, movies, i, {},
                                                QStringLiteral("同名同日期（%1）的影片共 %2 部").arg(date).arg(sameDate)));
        }
        if (dates.size() > 1) {
            for (const qsizetype i : titled)
                findings.push_back(movieFinding(FindingKind::SameTitleOtherDate, movies, i, {},
                                                QStringLiteral("同名影片的日期：%1，可能是重拍或再版")
                                                    .arg(dates.join(QStringLiteral("、")))));
        }
    }

    // When several exact titles share one loose key, each movie in the group is told the titles
    // that differ from its own.
    if (byTitle.size() > 1) {
        for (const qsizetype i : group)
            findings.push_back(movieFinding(FindingKind::SimilarTitle, movies, i, {},
                                            QStringLiteral("与%1只差空格、大小写或全半角")
                                                .arg(quotedTitles(movies, group, [&](qsizetype j) {
                                                    return movies[size_t(j)].name != movies[size_t(i)].name;
                                                }))));
    }
}

} // namespace

size_t NamedFiles::Add(int setting, QStringView name)
{
    // Returns the key it stored, so the caller can reuse it as namedKey. `setting` must index
    // m_keys, and the keys stay unsorted, duplicates included, until Seal.
    return m_keys[size_t(setting)].emplace_back(key(name));
}

void NamedFiles::Seal()
{
    // Sorting and deduplicating happen here because Names uses binary_search, which needs a sorted
    // list.
    for (std::vector<size_t>& keys : m_keys) {
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        keys.shrink_to_fit();
    }
}

bool NamedFiles::Names(int setting, const QString& name) const
{
    const std::vector<size_t>& keys = m_keys[size_t(setting)];
    // Compares the hash of the folded name, not the name itself.
    return std::binary_search(keys.begin(), keys.end(), key(name));
}

size_t NamedFiles::key(QStringView name)
{
    return qHash(FoldedText(name).View(), size_t(0x5e1a0));
}

bool IsCatalogDate(const QString& date)
{
    // Needs exactly ten characters, dashes at 4 and 7, ASCII digits elsewhere, and a day that
    // exists: 2024-02-29 passes, while 2023-02-29 fails in QDate::isValid.
    if (date.size() != 10 || date.at(4) != QLatin1Char('-') || date.at(7) != QLatin1Char('-'))
        return false;
    int digits[10] = {};
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (date.at(i) < QLatin1Char('0') || date.at(i) > QLatin1Char('9'))
            return false;
        digits[i] = date.at(i).unicode() - '0';
    }
    return QDate::isValid(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3], digits[5] * 10 + digits[6],
                          digits[8] * 10 + digits[9]);
}

namespace {

// A movie's path among those of the catalog: found again by its place.
struct PathRef
{
    quint64 hash = 0;
    qint32 movie = 0;
    qint32 piece = 0;

    // The defaulted ordering compares hash, then movie, then piece, so sorting puts equal hashes
    // side by side in table order.
    auto operator<=>(const PathRef&) const = default;
};

// Walks the paths again and counts every one, pictures included, just as ReviewCatalog numbered
// its pieces; an index past the end gives an empty view.
QStringView pathAt(const MovieRecord& movie, qint32 piece)
{
    QStringView found;
    qint32 at = 0;
    ForEachMoviePath(movie, [&](QStringView path, bool) {
        if (at++ == piece)
            found = path;
    });
    return found;
}

// Runs of `refs` (sorted) with one hash, split by the exact `key` of each
// member, each group in table order; `group` gets every group of two or more.
template <typename Key, typename Group>
void forEachGroup(const std::vector<PathRef>& refs, Key&& key, Group&& group)
{
    for (size_t start = 0; start < refs.size();) {
        size_t end = start + 1;
        while (end < refs.size() && refs[end].hash == refs[start].hash)
            ++end;
        // A hash met only once is passed over without building its key.
        if (end - start > 1) {
            // Hashes only point at candidates: the keys decide.
            std::vector<std::pair<QString, std::vector<PathRef>>> byKey;
            for (size_t i = start; i < end; ++i) {
                QString k = key(refs[i]);
                // byKey keeps first-seen order, and the refs are sorted by movie within a hash, so
                // each group comes out in table order.
                auto same = std::find_if(byKey.begin(), byKey.end(), [&](const auto& g) { return g.first == k; });
                if (same == byKey.end())
                    byKey.push_back({std::move(k), {refs[i]}});
                else
                    same->second.push_back(refs[i]);
            }
            for (const auto& g : byKey) {
                if (g.second.size() > 1)
                    group(g.second);
            }
        }
        start = end;
    }
}

} // namespace

CatalogReview ReviewCatalog(const std::vector<MovieRecord>& movies, const PathLocator& locator,
                            const std::atomic_bool& cancel)
{
    CatalogReview review;
    // Titles and movie files by the hash of their keys, sorted afterwards: a
    // few bytes a movie where a hash of texts would hold a copy of each.
    std::vector<PathRef> titles;
    std::vector<PathRef> files;
    titles.reserve(movies.size());
    // Room for two movie files per movie is reserved up front; more just grow the vector.
    files.reserve(movies.size() * 2);

    for (qsizetype i = 0; i < qsizetype(movies.size()); ++i) {
        // Cancel is looked at once every 4096 movies, and a cancelled review returns only the
        // findings made so far.
        if (i % 4096 == 0 && cancel.load(std::memory_order_relaxed)) {
            review.cancelled = true;
            return review;
        }
        const MovieRecord& movie = movies[size_t(i)];
        // A blank or whitespace-only title is reported and kept out of the title groups.
        if (QStringView(movie.name).trimmed().isEmpty())
            review.findings.push_back(movieFinding(FindingKind::NoTitle, movies, i, {}, QStringLiteral("没有标题")));
        else
            titles.push_back({quint64(qHash(LooseTitleKey(movie.name))), qint32(i), 0});
        if (!IsCatalogDate(movie.date))
            review.findings.push_back(movieFinding(FindingKind::BadDate, movies, i, {},
                                                   movie.date.isEmpty()
                                                       ? QStringLiteral("没有日期")
                                                       : QStringLiteral("日期“%1”不是 yyyy-mm-dd").arg(movie.date)));

        bool hasMovieFile = false;
        qint32 piece = 0;
        ForEachMoviePath(movie, [&](QStringView stored, bool picture) {
            ++review.pathCount;
            // Pieces count pictures too, matching pathAt, so a ref can find its path again.
            const qint32 at = piece++;
            const LocatedPath located = locator.Locate(stored);
            // Every name under a folder setting, picture or movie file, goes into review.named
            // before pictures are left out of the file comparison.
            const size_t namedKey = located.setting >= 0 ? review.named.Add(located.setting, located.name) : 0;
            if (picture)
                return;
            hasMovieFile = true;
            files.push_back({fileKeyHash(located, stored, namedKey), qint32(i), at});
        });
        if (!hasMovieFile)
            review.findings.push_back(movieFinding(FindingKind::NoMovieFiles, movies, i, {}, QStringLiteral("没有影片文件")));
    }

    std::sort(titles.begin(), titles.end());
    forEachGroup(titles, [&](const PathRef& ref) { return LooseTitleKey(movies[size_t(ref.movie)].name); },
                 [&](const std::vector<PathRef>& refs) {
                     std::vector<qsizetype> group;
                     for (const PathRef& ref : refs)
                         group.push_back(ref.movie);
                     reviewTitleGroup(movies, group, review.findings);
                 });

    std::sort(files.begin(), files.end());
    const auto storedAt = [&](const PathRef& ref) { return pathAt(movies[size_t(ref.movie)], ref.piece); };
    forEachGroup(files, [&](const PathRef& ref) {
        const QStringView stored = storedAt(ref);
        // The key is rebuilt from the stored text by locating it again, and only for refs whose
        // hash repeats.
        return fileKey(locator.Locate(stored), stored);
    }, [&](const std::vector<PathRef>& refs) {
        // Every movie naming the file, in table order, with its first spelling
        // of the path; one movie naming its file twice shares it with nobody.
        std::vector<qsizetype> naming;
        std::vector<QStringView> spelling;
        for (const PathRef& ref : refs) {
            // A movie's refs sit together because they are sorted by movie within a hash, so a
            // comparison with the last entry is enough to collapse repeats.
            if (naming.empty() || naming.back() != ref.movie) {
                naming.push_back(ref.movie);
                spelling.push_back(storedAt(ref));
            }
        }
        if (naming.size() < 2)
            return;
        for (size_t k = 0; k < naming.size(); ++k) {
            const qsizetype i = naming[k];
            // Each movie's finding carries its own first spelling of the path and the other titles
            // that name the file.
            review.findings.push_back(movieFinding(FindingKind::SameMovieFile, movies, i, spelling[k].toString(),
                                                   QStringLiteral("这个影片文件也属于%1").arg(quotedTitles(movies, naming, [&](qsizetype j) { return j != i; }))));
        }
    });

    // Sealed after the last Add, before the review is handed back.
    review.named.Seal();
    // Fields and duplicates in the catalog's order.
    std::stable_sort(review.findings.begin(), review.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.movie < b.movie; });
    return review;
}

} // namespace selvaro
