// The listing of the catalog in type order, and ListMovies and ListTypes.
//
// The rows are read once, in table order, and gathered by type; only the few
// distinct types are sorted with the collation, then the rows are laid out in
// that order. Sorting every row with a collation call per comparison would
// cost many times the reading itself. The rows are stepped through SQLite
// directly, and each text is decoded straight into the listing's buffer: a
// string object per text would cost several times the room and the time.
#include "CatalogState.h"
#include "MovieListing.h"

#include <QStringDecoder>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace selvaro {

namespace {

struct BytesHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
};

using BytesMap = std::unordered_map<std::string, quint32, BytesHash, std::equal_to<>>;

// Past this many UTF-16 units of titles and actors (512 MB) the listing is
// refused with a message rather than grown until memory runs out.
constexpr std::size_t MostListedUnits = std::size_t(1) << 28;
// Dates are kept once each up to this many distinct ones; beyond (dates with
// times, all different) they are simply kept as they come.
constexpr std::size_t MostSharedDates = 1 << 16;

struct CloseStatement
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

} // namespace

QString TextOf(QStringView text)
{
    return text.isEmpty() ? QStringLiteral("") : text.toString();
}

bool MovieListing::SameTitles(const MovieListing& other) const
{
    if (Size() != other.Size())
        return false;
    for (std::size_t movie = 0; movie < Size(); ++movie)
        if (Title(movie) != other.Title(movie))
            return false;
    return true;
}

// Fills a listing row by row, in table order, then lays it out by type.
class ListingReader
{
public:
    explicit ListingReader(MovieListing& listing) : m_listing(listing) {}

    // False when the texts grow past what a listing holds.
    bool Add(sqlite3_stmt* row)
    {
        const std::string_view typeBytes = columnBytes(row, 0);
        if (m_listing.m_rows.empty() || typeBytes != m_lastType) {
            auto found = m_groupOfType.find(typeBytes);
            if (found == m_groupOfType.end()) {
                found = m_groupOfType.emplace(std::string(typeBytes), quint32(m_listing.m_types.size())).first;
                m_listing.m_types.append(columnText(row, 0));
            }
            m_lastType = found->first;
            m_lastGroup = found->second;
        }
        const std::string_view dateBytes = columnBytes(row, 2);
        if (m_listing.m_rows.empty() || dateBytes != m_lastDate) {
            m_lastDate = dateBytes;
            m_lastDateIndex = DateIndex(dateBytes);
        }
        MovieListing::Row entry{};
        entry.rowid = sqlite3_column_int64(row, 4);
        entry.text = quint32(m_listing.m_texts.size());
        entry.titleLength = Append(m_listing.m_texts, columnBytes(row, 1));
        entry.actorsLength = Append(m_listing.m_texts, columnBytes(row, 3));
        entry.date = m_lastDateIndex;
        entry.type = m_lastGroup;
        if (m_listing.m_texts.size() > MostListedUnits)
            return false;
        m_listing.m_rows.push_back(entry);
        return true;
    }

    // The rows in type order, rows of one type in table order.
    void LayOut()
    {
        MovieListing& listing = m_listing;
        // NULL and empty text fall into one group: their bytes are both
        // empty. Stable: groups whose stored bytes differ but read as the same
        // text keep the order in which they first appear.
        const TypeOrder typeOrder;
        std::vector<quint32> order(std::size_t(listing.m_types.size()));
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](quint32 left, quint32 right) {
            return typeOrder.less(listing.m_types[left], listing.m_types[right]);
        });
        std::vector<quint32> rank(order.size());
        QStringList types;
        for (std::size_t place = 0; place < order.size(); ++place) {
            rank[order[place]] = quint32(place);
            types.append(listing.m_types[order[place]]);
        }
        listing.m_types = std::move(types);
        for (MovieListing::Row& row : listing.m_rows)
            row.type = rank[row.type];
        // A stable sort by type keeps table order within each type.
        std::stable_sort(listing.m_rows.begin(), listing.m_rows.end(),
                         [](const MovieListing::Row& left, const MovieListing::Row& right) {
                             return left.type < right.type;
                         });
        // The texts follow in the listing's order too: a search reads them
        // movie after movie, and from texts scattered in table order each
        // movie would cost a trip to memory of its own.
        std::vector<char16_t> texts;
        texts.reserve(listing.m_texts.size());
        for (MovieListing::Row& row : listing.m_rows) {
            const auto from = listing.m_texts.begin() + row.text;
            row.text = quint32(texts.size());
            texts.insert(texts.end(), from, from + row.titleLength + row.actorsLength);
        }
        listing.m_texts = std::move(texts);
        listing.m_rows.shrink_to_fit();
    }

private:
    quint32 Append(std::vector<char16_t>& texts, std::string_view bytes)
    {
        if (bytes.empty())
            return 0;
        const qsizetype size = qsizetype(bytes.size());
        const std::size_t at = texts.size();
        texts.resize(at + std::size_t(m_decoder.requiredSpace(size)));
        const QChar* end =
            m_decoder.appendToBuffer(reinterpret_cast<QChar*>(texts.data() + at), QByteArrayView(bytes.data(), size));
        texts.resize(std::size_t(reinterpret_cast<const char16_t*>(end) - texts.data()));
        return quint32(texts.size() - at);
    }

    quint32 DateIndex(std::string_view bytes)
    {
        const auto found = m_dateOf.find(bytes);
        if (found != m_dateOf.end())
            return found->second;
        MovieListing& listing = m_listing;
        Append(listing.m_dates, bytes);
        listing.m_dateStarts.push_back(quint32(listing.m_dates.size()));
        const quint32 index = quint32(listing.m_dateStarts.size() - 2);
        if (m_dateOf.size() < MostSharedDates)
            m_dateOf.emplace(std::string(bytes), index);
        return index;
    }

    MovieListing& m_listing;
    // As textFromUtf8 decodes: a leading byte-order mark is a character of
    // the title, which must be found by it again.
    QStringDecoder m_decoder{QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    BytesMap m_groupOfType;
    BytesMap m_dateOf;
    std::string m_lastType;
    quint32 m_lastGroup = 0;
    std::string m_lastDate;
    quint32 m_lastDateIndex = 0;
};

Result<std::shared_ptr<const MovieListing>> ReadListing(const CatalogConnection& catalog, const std::atomic_bool* stop)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    // Its own statement, not one of the connection's kept ones: the window's
    // thread may prepare those meanwhile.
    const std::string sql =
        sqlText(QStringLiteral("SELECT type, name, date, man, %1 FROM mov ORDER BY %1").arg(state.value()->rowid));
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(state.value()->handle.get(), sql.c_str(), int(sql.size()), &prepared, nullptr) != SQLITE_OK)
        return state.value()->failure();
    const std::unique_ptr<sqlite3_stmt, CloseStatement> statement(prepared);

    auto listing = std::make_shared<MovieListing>();
    ListingReader reader(*listing);
    for (std::size_t read = 0;; ++read) {
        if (stop != nullptr && read % 4096 == 0 && stop->load(std::memory_order_relaxed))
            return std::shared_ptr<const MovieListing>(std::make_shared<MovieListing>());
        const int stepped = sqlite3_step(statement.get());
        if (stepped == SQLITE_DONE)
            break;
        if (stepped != SQLITE_ROW)
            return state.value()->failure();
        if (!reader.Add(statement.get()))
            return state.value()->failure(
                SQLITE_TOOBIG, QStringLiteral("目录的片名与演员共超过 %1 个字，列表放不下").arg(MostListedUnits));
    }
    reader.LayOut();
    return std::shared_ptr<const MovieListing>(std::move(listing));
}

Result<std::vector<MovieSummary>> ListMovies(const CatalogConnection& catalog)
{
    const auto listed = ReadListing(catalog);
    if (!listed)
        return listed.failure();
    const MovieListing& listing = *listed.value();
    std::vector<MovieSummary> rows;
    rows.reserve(listing.Size());
    // The rows of one type share its string.
    const QStringList& types = listing.Types();
    for (std::size_t movie = 0; movie < listing.Size(); ++movie)
        rows.push_back(MovieSummary{types[listing.TypeIndex(movie)], TextOf(listing.Title(movie)),
                                    TextOf(listing.Date(movie)), TextOf(listing.Actors(movie)), listing.RowId(movie)});
    return rows;
}

Result<QStringList> ListTypes(const CatalogConnection& catalog)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    // NULL and empty text are separate groups to SQLite but one type here.
    QStringList types;
    bool sawEmpty = false;
    const Status read = state.value()->query("SELECT DISTINCT type FROM mov", [](Binder&) {}, [&](sqlite3_stmt* row) {
        QString type = columnText(row, 0);
        if (type.isEmpty()) {
            if (sawEmpty)
                return true;
            sawEmpty = true;
        }
        types.append(std::move(type));
        return true;
    });
    if (!read)
        return read.failure();

    state.value()->typeOrder.sort(types);
    return types;
}

} // namespace selvaro
