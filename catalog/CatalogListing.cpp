// The listing of the catalog in type order, and ListMovies and ListTypes.
//
// The rows are read once, in table order, and gathered by type; only the few
// distinct types are sorted with the collation, then the rows are laid out in
// that order. Sorting every row with a collation call per comparison would
// cost many times the reading itself. The rows are stepped through SQLite
// directly, and each text is decoded straight into the listing's buffer: a
// string object per text would cost several times the room and the time.
#include "catalog/CatalogState.h"
#include "catalog/MovieListing.h"
#include "catalog/ReadAhead.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

namespace selvaro {

namespace {

// Distinct byte strings (the few types, the repeated dates), each with the
// number it was given, in a flat table of slots probed in place: the listing
// looks up a date for nearly every row, among thousands. Each slot holds the
// first bytes of its string and its number, so that a date (10 bytes) is
// found, or found missing, by looking at one slot: looking further, at the
// string's bytes and number kept elsewhere, cost a cache miss or two for
// every row, a tenth of the time the listing is read in.
class BytesNumbers
{
public:
    std::optional<quint32> Find(std::string_view bytes) const
    {
        if (m_slots.empty())
            return std::nullopt;
        const Slot key = KeyOf(bytes, 0);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = std::hash<std::string_view>()(bytes) & mask;; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            if (slot.numberPlusOne == 0)
                return std::nullopt;
            if (std::memcmp(slot.head, key.head, sizeof key.head + sizeof key.length) == 0
                && (bytes.size() <= sizeof key.head || StringAt(m_entryAt[at]) == bytes))
                return slot.numberPlusOne - 1;
        }
    }
    // `bytes` must not be there yet.
    void Add(std::string_view bytes, quint32 number)
    {
        if (4 * (m_entries.size() + 1) > 3 * m_slots.size())
            Grow();
        m_entries.push_back(Entry{m_bytes.size(), bytes.size(), number});
        m_bytes.append(bytes);
        Place(m_entries.size() - 1);
    }
    std::size_t Size() const { return m_entries.size(); }

private:
    struct Slot
    {
        char head[11] = {};  // the first bytes, the rest zero
        quint8 length = 0;   // up to 255
        quint32 numberPlusOne = 0; // 0: empty
    };
    static_assert(sizeof(Slot) == 16);
    struct Entry
    {
        std::size_t offset;
        std::size_t length;
        quint32 number;
    };
    static Slot KeyOf(std::string_view bytes, quint32 number)
    {
        Slot key;
        // An empty text (NULL in the catalog) may have no bytes at all.
        if (!bytes.empty())
            std::memcpy(key.head, bytes.data(), std::min(bytes.size(), sizeof key.head));
        key.length = quint8(std::min<std::size_t>(bytes.size(), 255));
        key.numberPlusOne = number + 1;
        return key;
    }
    std::string_view StringAt(std::size_t entry) const
    {
        return std::string_view(m_bytes).substr(m_entries[entry].offset, m_entries[entry].length);
    }
    void Place(std::size_t entry)
    {
        const std::string_view bytes = StringAt(entry);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = std::hash<std::string_view>()(bytes) & mask;
        while (m_slots[at].numberPlusOne != 0)
            at = (at + 1) & mask;
        m_slots[at] = KeyOf(bytes, m_entries[entry].number);
        m_entryAt[at] = entry;
    }
    void Grow()
    {
        const std::size_t size = std::max<std::size_t>(64, 2 * m_slots.size());
        m_slots.assign(size, Slot{});
        m_entryAt.assign(size, 0);
        for (std::size_t entry = 0; entry < m_entries.size(); ++entry)
            Place(entry);
    }

    std::vector<Slot> m_slots; // a power of two, at most three quarters used
    // Beside each slot, the entry it holds: looked at only for strings
    // longer than a slot keeps.
    std::vector<std::size_t> m_entryAt;
    std::vector<Entry> m_entries;
    std::string m_bytes;
};

// Room made beforehand for at most this many rows (128 MB); a larger
// catalog's rows grow as they are read.
constexpr quint64 MostExpectedRows = quint64(1) << 22;
// Dates are kept once each up to this many distinct ones; beyond (dates with
// times, all different) they are simply kept as they come.
constexpr std::size_t MostSharedDates = 1 << 16;

// The connection's mutex, held from one batch of rows to the next; null
// where the connection has none.
class BatchHold
{
public:
    explicit BatchHold(sqlite3_mutex* mutex) : m_mutex(mutex) {}
    BatchHold(const BatchHold&) = delete;
    BatchHold& operator=(const BatchHold&) = delete;
    ~BatchHold() { Release(); }
    void Take()
    {
        sqlite3_mutex_enter(m_mutex);
        m_held = true;
    }
    void Release()
    {
        if (std::exchange(m_held, false))
            sqlite3_mutex_leave(m_mutex);
    }

private:
    sqlite3_mutex* const m_mutex;
    bool m_held = false;
};

struct CloseStatement
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

} // namespace

QString TextOf(QStringView text)
{
    return text.isEmpty() ? QStringLiteral("") : text.toString();
}

// Fills a listing row by row, in table order, then lays it out by type.
class ListingReader
{
public:
    ListingReader(MovieListing& listing, std::size_t mostUnits) : m_listing(listing), m_mostUnits(mostUnits) {}

    // False when the texts grow past what a listing holds.
    bool Add(sqlite3_stmt* row)
    {
        const std::string_view typeBytes = columnBytes(row, 0);
        if (!m_sawRow || typeBytes != m_lastType) {
            if (const std::optional<quint32> group = m_groupOfType.Find(typeBytes)) {
                m_lastGroup = *group;
            } else {
                m_lastGroup = quint32(m_listing.m_types.size());
                m_groupOfType.Add(typeBytes, m_lastGroup);
                Fingerprint(typeBytes);
                m_listing.m_types.append(columnText(row, 0));
                m_listing.m_texts.emplace_back();
            }
            m_lastType.assign(typeBytes);
        }
        const std::string_view dateBytes = columnBytes(row, 2);
        if (!m_sawRow || dateBytes != m_lastDate) {
            m_lastDate = dateBytes;
            m_lastDateIndex = DateIndex(dateBytes);
        }
        UnitBuffer& texts = m_listing.m_texts[m_lastGroup];
        const std::size_t before = texts.Size();
        m_sawRow = true;
        MovieListing::Row entry{};
        entry.rowid = sqlite3_column_int64(row, 4);
        entry.text = quint32(before);
        const std::string_view titleBytes = columnBytes(row, 1);
        // The titles, in table order, and the types, which with it make the
        // listing's order.
        Fingerprint(titleBytes, m_lastGroup);
        entry.titleLength = Append(texts, titleBytes);
        entry.actorsLength = Append(texts, columnBytes(row, 3));
        entry.date = m_lastDateIndex;
        entry.type = m_lastGroup;
        m_units += texts.Size() - before;
        if (m_units > m_mostUnits)
            return false;
        m_listing.m_rows.push_back(entry);
        return true;
    }

    // Room for about this many rows, so that their vector never grows by
    // copying itself whole (two of it at once) while the catalog is read.
    void ExpectRows(std::size_t rows) { m_listing.m_rows.reserve(rows); }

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
        QStringList types;
        std::vector<quint32> place(order.size());
        std::vector<UnitBuffer> texts(order.size());
        for (std::size_t at = 0; at < order.size(); ++at) {
            types.append(listing.m_types[order[at]]);
            place[order[at]] = quint32(at);
            // Each type's texts already lie in the listing's order; only the
            // room they grew into beyond them goes, one type at a time.
            texts[at] = std::move(listing.m_texts[order[at]]);
            texts[at].ShrinkToFit();
        }
        listing.m_types = std::move(types);
        listing.m_texts = std::move(texts);
        listing.m_dates.ShrinkToFit();

        // The rows are moved into type order where they lie (a second
        // vector of them would be the largest block the listing needs): each
        // is given its place, rows of one type in the order they were read
        // (of row ids), and then the places are taken cycle by cycle. The
        // place is kept in the row, in room its alignment leaves anyway.
        // Room reserved beyond the rows is never touched: it takes no memory.
        std::vector<MovieListing::Row>& rows = listing.m_rows;
        std::vector<std::size_t> next(order.size() + 1, 0);
        for (MovieListing::Row& row : rows) {
            row.type = place[row.type];
            ++next[row.type + 1];
        }
        for (std::size_t type = 0; type < order.size(); ++type)
            next[type + 1] += next[type];
        for (MovieListing::Row& row : rows)
            row.place = quint32(next[row.type]++);
        for (std::size_t at = 0; at < rows.size(); ++at)
            while (rows[at].place != at)
                std::swap(rows[at], rows[rows[at].place]);
    }

private:
    quint32 Append(UnitBuffer& texts, std::string_view bytes)
    {
        if (bytes.empty())
            return 0;
        const qsizetype size = qsizetype(bytes.size());
        const std::size_t at = texts.Size();
        texts.Reserve(at + std::size_t(m_decoder.requiredSpace(size)));
        const QChar* end =
            m_decoder.appendToBuffer(reinterpret_cast<QChar*>(texts.Data() + at), QByteArrayView(bytes.data(), size));
        texts.Resize(std::size_t(reinterpret_cast<const char16_t*>(end) - texts.Data()));
        return quint32(texts.Size() - at);
    }

    void Fingerprint(std::string_view bytes, quint64 more = 0)
    {
        quint64& print = m_listing.m_titlesFingerprint;
        print = (print ^ (std::hash<std::string_view>()(bytes) + more + bytes.size())) * 0x9e3779b97f4a7c15ULL;
        print ^= print >> 29;
    }

    quint32 DateIndex(std::string_view bytes)
    {
        if (const std::optional<quint32> found = m_dateOf.Find(bytes))
            return *found;
        MovieListing& listing = m_listing;
        Append(listing.m_dates, bytes);
        listing.m_dateStarts.push_back(quint32(listing.m_dates.Size()));
        const quint32 index = quint32(listing.m_dateStarts.size() - 2);
        if (m_dateOf.Size() < MostSharedDates)
            m_dateOf.Add(bytes, index);
        return index;
    }

    MovieListing& m_listing;
    const std::size_t m_mostUnits;
    std::size_t m_units = 0; // of titles and actors so far
    bool m_sawRow = false;
    // As textFromUtf8 decodes: a leading byte-order mark is a character of
    // the title, which must be found by it again.
    QStringDecoder m_decoder{QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    BytesNumbers m_groupOfType;
    BytesNumbers m_dateOf;
    std::string m_lastType;
    quint32 m_lastGroup = 0;
    std::string m_lastDate;
    quint32 m_lastDateIndex = 0;
};

Result<std::shared_ptr<const MovieListing>> ReadListing(const CatalogConnection& catalog, std::size_t mostUnits)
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
    ListingReader reader(*listing, mostUnits);
    // Row ids usually run without many gaps: their span is as many rows as
    // are there to read, found without reading them.
    const std::string span = sqlText(QStringLiteral("SELECT min(%1), max(%1) FROM mov").arg(state.value()->rowid));
    sqlite3_stmt* spanned = nullptr;
    if (sqlite3_prepare_v2(state.value()->handle.get(), span.c_str(), int(span.size()), &spanned, nullptr) == SQLITE_OK) {
        const std::unique_ptr<sqlite3_stmt, CloseStatement> closing(spanned);
        if (sqlite3_step(spanned) == SQLITE_ROW && sqlite3_column_type(spanned, 0) == SQLITE_INTEGER) {
            const quint64 rows = quint64(sqlite3_column_int64(spanned, 1)) - quint64(sqlite3_column_int64(spanned, 0)) + 1;
            reader.ExpectRows(std::size_t(std::min<quint64>(rows, MostExpectedRows)));
        }
    }
    // The connection's mutex is held for a batch of rows at a time: each
    // call below then takes it again on this thread, which is a count, not
    // an atomic operation that another thread's work on the connection (the
    // name index being added) makes contend; the other thread waits at most
    // one batch, a millisecond or two.
    const ReadAhead ahead(state.value()->handle.get());
    BatchHold held(sqlite3_db_mutex(state.value()->handle.get()));
    for (std::size_t read = 0;; ++read) {
        if (read % 1024 == 0) {
            held.Release();
            held.Take();
        }
        const int stepped = sqlite3_step(statement.get());
        if (stepped == SQLITE_DONE)
            break;
        if (stepped != SQLITE_ROW)
            return state.value()->failure();
        if (!reader.Add(statement.get()))
            return state.value()->failure(
                SQLITE_TOOBIG, QStringLiteral("目录的片名与演员共超过 %1 个字，列表放不下").arg(mostUnits));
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
