#include "CatalogReview.h"

#include "TitleKey.h"

#include <QDate>
#include <QHash>
#include <QStringList>

namespace selvaro {
namespace {

bool isNetwork(const StoredPathPlace& place)
{
    return place.kind == StoredPathPlace::Kind::OnShare || place.kind == StoredPathPlace::Kind::ShareNotMounted;
}

// One key per file, however the stored path spells it: network names compare
// without regard to case, local names exactly.
QString fileKey(const LocatedPath& located, const QString& stored)
{
    const bool network = isNetwork(located.place);
    if (located.setting >= 0)
        return QChar(u'0' + located.setting) + QLatin1Char(':') + (network ? located.name.toCaseFolded() : located.name);
    if (located.place.local.isEmpty())
        return QStringLiteral("?") + (network ? stored.toCaseFolded() : stored);
    return QStringLiteral("/") + (network ? located.place.local.toCaseFolded() : located.place.local);
}

// The distinct titles of the movies `which` that `include` accepts, each in
// corner brackets.
template <typename Include>
QString quotedTitles(const std::vector<MovieRecord>& movies, const std::vector<qsizetype>& which, Include&& include)
{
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

void NamedFiles::Add(int setting, const QString& name)
{
    m_keys[size_t(setting)].push_back(key(name));
}

void NamedFiles::Seal()
{
    for (std::vector<size_t>& keys : m_keys) {
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        keys.shrink_to_fit();
    }
}

bool NamedFiles::Names(int setting, const QString& name) const
{
    const std::vector<size_t>& keys = m_keys[size_t(setting)];
    return std::binary_search(keys.begin(), keys.end(), key(name));
}

size_t NamedFiles::key(const QString& name)
{
    return qHash(name.toCaseFolded(), size_t(0x5e1a0));
}

bool IsCatalogDate(const QString& date)
{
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

CatalogReview ReviewCatalog(const std::vector<MovieRecord>& movies, const PathLocator& locator,
                            const std::atomic_bool& cancel)
{
    CatalogReview review;
    QHash<QString, std::vector<qsizetype>> byLooseTitle;
    QHash<QString, qsizetype> firstNaming;              // file key -> first movie naming it
    QHash<QString, std::vector<qsizetype>> namedTwice;  // file key -> every movie naming it
    QHash<QString, QString> storedOf;                   // (file key, movie) -> stored text, for namedTwice only
    byLooseTitle.reserve(qsizetype(movies.size()));
    firstNaming.reserve(qsizetype(movies.size()));

    for (qsizetype i = 0; i < qsizetype(movies.size()); ++i) {
        if (i % 4096 == 0 && cancel.load(std::memory_order_relaxed)) {
            review.cancelled = true;
            return review;
        }
        const MovieRecord& movie = movies[size_t(i)];
        if (movie.name.trimmed().isEmpty())
            review.findings.push_back(movieFinding(FindingKind::NoTitle, movies, i, {}, QStringLiteral("没有标题")));
        else
            byLooseTitle[LooseTitleKey(movie.name)].push_back(i);
        if (!IsCatalogDate(movie.date))
            review.findings.push_back(movieFinding(FindingKind::BadDate, movies, i, {},
                                                   movie.date.isEmpty()
                                                       ? QStringLiteral("没有日期")
                                                       : QStringLiteral("日期“%1”不是 yyyy-mm-dd").arg(movie.date)));

        bool hasMovieFile = false;
        ForEachMoviePath(movie, [&](const QString& stored, bool picture) {
            ++review.pathCount;
            const LocatedPath located = locator.Locate(stored);
            if (located.setting >= 0)
                review.named.Add(located.setting, located.name);
            if (picture)
                return;
            hasMovieFile = true;
            const QString key = fileKey(located, stored);
            const auto first = firstNaming.constFind(key);
            if (first == firstNaming.constEnd()) {
                firstNaming.insert(key, i);
                return;
            }
            if (first.value() == i)
                return; // one movie naming its file twice shares it with nobody
            std::vector<qsizetype>& naming = namedTwice[key];
            if (naming.empty()) {
                naming.push_back(first.value());
                storedOf.insert(key + QChar(0) + QString::number(first.value()), QString());
            }
            if (naming.back() != i)
                naming.push_back(i);
            storedOf.insert(key + QChar(0) + QString::number(i), stored);
        });
        if (!hasMovieFile)
            review.findings.push_back(movieFinding(FindingKind::NoMovieFiles, movies, i, {}, QStringLiteral("没有影片文件")));
    }

    for (auto group = byLooseTitle.cbegin(); group != byLooseTitle.cend(); ++group) {
        if (group.value().size() > 1)
            reviewTitleGroup(movies, group.value(), review.findings);
    }

    for (auto shared = namedTwice.cbegin(); shared != namedTwice.cend(); ++shared) {
        for (const qsizetype i : shared.value()) {
            QString stored = storedOf.value(shared.key() + QChar(0) + QString::number(i));
            if (stored.isEmpty()) {
                // The first movie's own spelling of the path.
                ForEachMoviePath(movies[size_t(i)], [&](const QString& path, bool picture) {
                    if (!picture && stored.isEmpty() && fileKey(locator.Locate(path), path) == shared.key())
                        stored = path;
                });
            }
            review.findings.push_back(movieFinding(FindingKind::SameMovieFile, movies, i, stored,
                                                   QStringLiteral("这个影片文件也属于%1").arg(quotedTitles(movies, shared.value(), [&](qsizetype j) { return j != i; }))));
        }
    }

    review.named.Seal();
    // Fields and duplicates in the catalog's order, whatever the hash's order.
    std::stable_sort(review.findings.begin(), review.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.movie < b.movie; });
    return review;
}

} // namespace selvaro
