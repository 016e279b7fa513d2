/*
 * Batch work on movies the caller listed: changing chosen fields of many rows, renaming a type,
 * removing movies, and replaying a recorded batch back or forward. Each public operation runs
 * inside a CatalogTransaction. Rows are read in chunks of row ids and checked against what the
 * caller listed (type, name, date) before anything is written. A change is then read back to see
 * what the column types kept. A BatchRecord holds each row's old and new field values and a
 * fingerprint of the whole row before and after, which RewriteBatch checks before writing.
 * RemovedRows holds whole deleted rows, so RewriteRemoval can put them back under their own ids.
 */
#include "catalog/MovieBatch.h"

#include "catalog/CatalogRows.h"
#include "catalog/CatalogState.h"
#include "catalog/CatalogTransaction.h"
#include "catalog/MovieTexts.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace selvaro {

namespace {

// Row ids go to SQLite in chunks of this many bound parameters; a short last
// chunk repeats its last id, so each statement is prepared once and kept.
constexpr int ChunkSize = 500;

// Builds ChunkSize question marks joined by commas, 999 characters for 500 marks. This fits within
// the space reserved at twice ChunkSize.
QString placeholders()
{
    QString marks;
    marks.reserve(ChunkSize * 2);
    for (int at = 0; at < ChunkSize; ++at)
        marks += at == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return marks;
}

// `head` ends where the row id list goes: "... WHERE rowid IN".
std::string chunkSql(const QString& head)
{
    // Every chunk uses the same text, for example "SELECT … WHERE rowid IN (?,…,?)", so the
    // state's statement cache prepares it only once.
    return sqlText(head + QStringLiteral(" (") + placeholders() + QStringLiteral(")"));
}

// Binds exactly ChunkSize ids starting at `first`, and repeats the last real id in the unused
// places. With 1203 ids and first 1000, ids 1000 to 1202 are bound and then id 1202 another 297
// times. An IN list matches each row once however often its id appears, so the changed-row counts
// stay exact. Callers only pass a `first` below ids.size(), so end - 1 is a valid index.
void bindChunk(Binder& bind, const std::vector<qint64>& ids, std::size_t first)
{
    const std::size_t end = std::min(ids.size(), first + ChunkSize);
    for (std::size_t at = first; at < first + ChunkSize; ++at)
        bind.number(ids[std::min(at, end - 1)]);
}

// Row ids in ascending order: each chunk then reaches a run of neighbouring
// pages, instead of pages all over the file that the page cache cannot hold
// from one chunk to the next.
std::vector<qint64> ascending(std::vector<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Steps `sql` over every chunk of `unordered`.
template <typename Row>
Status readChunks(CatalogConnection::State& state, const std::string& sql, const std::vector<qint64>& unordered,
                  Row&& row)
{
    // Sorting works on a copy, so the caller's order, which callers use for their own positions,
    // stays untouched.
    const std::vector<qint64> ids = ascending(unordered);
    for (std::size_t first = 0; first < ids.size(); first += ChunkSize) {
        // Each chunk is a separate query, and query resets the statement afterwards. Rows come
        // back in SQLite's order, so callers find each row's place by the row id in column 0.
        const Status read = state.query(sql, [&](Binder& bind) { bindChunk(bind, ids, first); },
                                        [&](sqlite3_stmt* statement) { return row(statement); });
        if (!read)
            return read;
    }
    return Succeeded();
}

// Runs a change over every chunk of `unordered`, `values` bound before the
// ids; the value is the number of rows it changed.
Result<qint64> changeChunks(CatalogConnection::State& state, const std::string& sql,
                            const std::vector<StoredValue>& values, const std::vector<qint64>& unordered)
{
    const std::vector<qint64> ids = ascending(unordered);
    qint64 changed = 0;
    for (std::size_t first = 0; first < ids.size(); first += ChunkSize) {
        // Values are bound before the ids because the SQL puts the SET placeholders ahead of the
        // IN list. DELETE passes no values.
        const Result<int> ran = state.execute(sql, [&](Binder& bind) {
            for (const StoredValue& value : values)
                bind.value(value);
            bindChunk(bind, ids, first);
        });
        if (!ran)
            return ran.failure();
        // Sums sqlite3_changes over all chunks. Callers compare this total with the number of
        // distinct rows to detect rows that the catalog's triggers ignored.
        changed += ran.value();
    }
    return changed;
}

// One value's part of a row's fingerprint: its storage class, its bytes and
// its column's place. A row's fingerprint is the sum of its values' parts, so
// that the fingerprint after a batch follows from the one before and the
// values the batch wrote.
quint64 valuePart(int column, int type, const void* data, std::size_t size)
{
    // Type and size are folded into the seed, so an empty text and an empty blob (size 0, no bytes
    // to hash) still give different parts.
    std::size_t seed = (std::size_t(type) * 0x9E3779B97F4A7C15ull) ^ (size * 0xC2B2AE3D27D4EB4Full);
    const std::size_t hash = size == 0 ? qHash(quint64(seed)) : qHashBits(data, size, seed);
    // Mixing in column + 1 makes the same value in two different columns give different parts, so
    // swapping two columns' values changes the row's fingerprint.
    return qHash(quint64(hash), std::size_t(column + 1) * 0xFF51AFD7ED558CCDull);
}

quint64 valuePart(int column, const StoredValue& value)
{
    // Uses the same SQLite type codes and byte forms that fingerprint reads from a statement. This
    // is what lets changeListed add and subtract a held value's part against a fingerprint taken
    // from a row.
    switch (value.type) {
    case StoredValue::Type::Integer:
        return valuePart(column, SQLITE_INTEGER, &value.integer, sizeof value.integer);
    case StoredValue::Type::Real:
        return valuePart(column, SQLITE_FLOAT, &value.real, sizeof value.real);
    case StoredValue::Type::Text:
        return valuePart(column, SQLITE_TEXT, value.bytes.constData(), std::size_t(value.bytes.size()));
    case StoredValue::Type::Blob:
        return valuePart(column, SQLITE_BLOB, value.bytes.constData(), std::size_t(value.bytes.size()));
    case StoredValue::Type::Null:
        break;
    }
    return valuePart(column, SQLITE_NULL, nullptr, 0);
}

// A fingerprint of every value of a row from column `first` on.
quint64 fingerprint(sqlite3_stmt* statement, int first)
{
    // The sum is unsigned and wraps modulo 2^64, so changeListed's later add-and-subtract
    // adjustment is exact whatever the values.
    quint64 sum = 0;
    const int count = sqlite3_column_count(statement);
    for (int column = first; column < count; ++column) {
        const int type = sqlite3_column_type(statement, column);
        switch (type) {
        case SQLITE_INTEGER: {
            const qint64 value = sqlite3_column_int64(statement, column);
            // The part's column is counted from `first`. With first = 1 after a leading row id,
            // this is the table column index that CatalogColumns and `at` use.
            sum += valuePart(column - first, type, &value, sizeof value);
            break;
        }
        case SQLITE_FLOAT: {
            const double value = sqlite3_column_double(statement, column);
            sum += valuePart(column - first, type, &value, sizeof value);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            // sqlite3_column_text is called before sqlite3_column_bytes, so the size is the byte
            // count of the UTF-8 text.
            const void* data = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(statement, column))
                                                   : sqlite3_column_blob(statement, column);
            sum += valuePart(column - first, type, data, std::size_t(sqlite3_column_bytes(statement, column)));
            break;
        }
        default:
            // Any other type code counts as NULL.
            sum += valuePart(column - first, SQLITE_NULL, nullptr, 0);
            break;
        }
    }
    return sum;
}

// Where each of `names` is in `columns` (compared without case), or -1.
std::vector<int> indexesOf(const QStringList& columns, const QStringList& names)
{
    // The first name that matches case-insensitively wins. A missing column gives -1, which
    // changeListed refuses and RemoveMovies reads as empty text.
    std::vector<int> found;
    for (const QString& name : names) {
        int at = -1;
        for (qsizetype column = 0; column < columns.size() && at < 0; ++column)
            if (columns[column].compare(name, Qt::CaseInsensitive) == 0)
                at = int(column);
        found.push_back(at);
    }
    return found;
}

// A long text is named by its start.
QString shown(const QString& text)
{
    constexpr qsizetype shownLength = 40;
    // A 41-character text shows as its first 40 characters plus an ellipsis.
    return text.size() <= shownLength ? text : text.left(shownLength) + QStringLiteral("…");
}

Failure changedSinceListed(const QString& title, const QString& nothingDone)
{
    return Failure{BatchChangedMeanwhile,
                   QStringLiteral("[%1]电影记录在列出之后被其他程序改过或删除了，%2；请刷新之后再试").arg(title, nothingDone)};
}

Failure droppedByTrigger(const QString& nothingDone)
{
    return Failure{BatchDroppedByTrigger, QStringLiteral("目录文件的触发器拒绝了其中的电影，%1").arg(nothingDone)};
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

QString withoutTrailingSeparators(QString folder)
{
    // "D:\pics\\" becomes "D:\pics", and "D:\" becomes "D:", which isFolderPath then handles as a
    // drive of its own.
    while (!folder.isEmpty() && isSeparator(folder.back()))
        folder.chop(1);
    return folder;
}

// A full folder path: \\server\share[\…], X:\…, or /…, without characters
// that no Windows path holds and without empty parts.
bool isFolderPath(const QString& typed)
{
    const QString folder = withoutTrailingSeparators(typed);
    // Blank input, and any leading or trailing whitespace, is refused. From here on the folder is
    // non-empty, so folder[0] below is valid.
    if (folder.trimmed().isEmpty() || folder.trimmed() != folder)
        return false;
    for (const QChar c : folder)
        if (c.category() == QChar::Other_Control || QStringView(u"<>\"|?*;").contains(c))
            return false;
    qsizetype rest = 0;
    // UNC form: the server name must be non-empty and must be followed by a separator and at least
    // one more character. "\\srv\share" passes; "\\srv" and "\\\share" are refused.
    if (folder.size() >= 2 && isSeparator(folder[0]) && isSeparator(folder[1])) {
        rest = 2; // server, then at least the share
        qsizetype server = rest;
        while (server < folder.size() && !isSeparator(folder[server]))
            ++server;
        if (server == rest || server + 1 >= folder.size())
            return false;
    } else if (folder.size() >= 2 && folder[0].isLetter() && folder[0].unicode() < 128 && folder[1] == QLatin1Char(':')) {
        // A bare "D:" passes only when the typed text had a trailing separator, as in "D:\". "D:x"
        // is refused at the next check.
        if (folder.size() == 2)
            return typed.size() > 2; // "D:\" is the drive's own folder
        if (!isSeparator(folder[2]))
            return false;
        rest = 3;
    } else if (folder[0] == QLatin1Char('/')) {
        rest = 1;
    } else {
        return false;
    }
    // Any colon from the third character on is refused, so only a drive letter's colon passes.
    if (folder.mid(2).contains(QLatin1Char(':')))
        return false;
    // Checks start after the prefix, so the UNC leading pair is allowed, while "D:\a\\b" is
    // refused for its empty part.
    for (qsizetype at = rest; at + 1 < folder.size(); ++at)
        if (isSeparator(folder[at]) && isSeparator(folder[at + 1]))
            return false;
    return true;
}

// A column read as text, and whether that text gives back the stored bytes
// (NULL reads as empty text and counts as exact).
std::pair<QString, bool> exactText(const StoredValue& value)
{
    if (value.type == StoredValue::Type::Null)
        return {QString(), true};
    QString text = value.toText();
    // Only a Text value whose UTF-8 round trip gives back its stored bytes counts as exact.
    // Integer, Real and Blob values never do, so appending to, or moving the folder of, a value
    // stored as a number is refused.
    return {text, value.type == StoredValue::Type::Text && text.toUtf8() == value.bytes};
}

// Bytes that set a row's new values apart from another row's.
QByteArray valuesKey(const std::vector<StoredValue>& values)
{
    QByteArray key;
    for (const StoredValue& value : values) {
        // A type tag comes first, so integer 1, real 1.0 and text "1" get different keys.
        key += char(value.type);
        switch (value.type) {
        case StoredValue::Type::Integer:
            key.append(reinterpret_cast<const char*>(&value.integer), sizeof value.integer);
            break;
        case StoredValue::Type::Real:
            key.append(reinterpret_cast<const char*>(&value.real), sizeof value.real);
            break;
        case StoredValue::Type::Text:
        case StoredValue::Type::Blob: {
            const qsizetype size = value.bytes.size();
            // A length prefix keeps "ab" followed by "c" apart from "a" followed by "bc" across
            // columns. The keys live only for one call, so native byte order is enough.
            key.append(reinterpret_cast<const char*>(&size), sizeof size);
            key += value.bytes;
            break;
        }
        case StoredValue::Type::Null:
            break;
        }
    }
    return key;
}

// Writes `values(row)` into `columns` of every row, rows with the same new
// values in one statement over their ids. The value is the number of rows
// changed.
template <typename Values>
Result<qint64> writeRows(CatalogConnection::State& state, const QStringList& columns,
                         const std::vector<BatchedRow>& rows, Values&& values)
{
    QStringList assignments;
    for (const QString& column : columns)
        assignments.append(quotedIdentifier(column) + QStringLiteral(" = ?"));
    const QString head = QStringLiteral("UPDATE mov SET %1 WHERE %2").arg(assignments.join(QStringLiteral(", ")), state.rowid);
    // There are two statements over the same SET list: one for a single row by id, and one padded
    // chunk over an IN list.
    const std::string oneSql = sqlText(head + QStringLiteral(" = ?"));
    const std::string chunkedSql = chunkSql(head + QStringLiteral(" IN"));

    // Rows in ascending row id order, a window of neighbouring rows at a
    // time: each window's pages stay in the page cache while its rows are
    // written, however many different values the rows get. Within a window,
    // rows that get the same values are written by one statement.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // The order is by row id, while rows[] keeps its own order, which BatchRecord positions refer
    // to.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rows[a].rowid < rows[b].rowid; });
    // Below this many rows a group's rows are written one by one: cheaper
    // than a statement of ChunkSize bound ids.
    constexpr std::size_t smallGroup = 8;
    qint64 changed = 0;
    // A window holds at most ChunkSize rows, so every group within it fits into one chunk of
    // changeChunks.
    for (std::size_t window = 0; window < order.size(); window += ChunkSize) {
        const std::size_t windowEnd = std::min(order.size(), window + ChunkSize);
        QHash<QByteArray, std::size_t> groupOf;
        std::vector<std::vector<qint64>> groups;
        std::vector<std::size_t> firstRow;
        for (std::size_t at = window; at < windowEnd; ++at) {
            const BatchedRow& row = rows[order[at]];
            const QByteArray key = valuesKey(values(row));
            const auto found = groupOf.constFind(key);
            if (found == groupOf.constEnd()) {
                groupOf.insert(key, groups.size());
                groups.push_back({row.rowid});
                // The first row of each group supplies the values that the whole group shares.
                firstRow.push_back(order[at]);
            } else {
                groups[found.value()].push_back(row.rowid);
            }
        }
        for (std::size_t group = 0; group < groups.size(); ++group) {
            const std::vector<StoredValue>& shared = values(rows[firstRow[group]]);
            // A group of 3 rows runs 3 single-row UPDATEs. A group of 8 or more runs one UPDATE
            // over ChunkSize bound ids.
            if (groups[group].size() < smallGroup) {
                for (const qint64 rowid : groups[group]) {
                    const Result<int> ran = state.execute(oneSql, [&](Binder& bind) {
                        for (const StoredValue& value : shared)
                            bind.value(value);
                        bind.number(rowid);
                    });
                    if (!ran)
                        return ran.failure();
                    // Counts only rows actually changed, so a trigger's RAISE(IGNORE) shows up as
                    // a shortfall against the number of rows.
                    changed += ran.value();
                }
                continue;
            }
            const Result<qint64> ran = changeChunks(state, chunkedSql, shared, groups[group]);
            if (!ran)
                return ran.failure();
            changed += ran.value();
        }
    }
    return changed;
}

// The edited fields: their column in MovieColumns order, and how each row's
// new value is made from its old one. `title` names the movie in a refusal.
struct FieldEdit
{
    QString column;
    // The typed text of this field. It is set for every field that fieldEdits makes.
    std::optional<QString> text;
    // Replace overwrites the stored value; Append adds separator plus text after a non-empty
    // stored text.
    TextEdit edit = TextEdit::Replace;
    QString separator;
    // Set only for the page column: the stored picture path keeps its file name and is moved into
    // the typed folder.
    bool pictureFolder = false;
    // The field's name as shown in refusals.
    QString caption;
};

std::vector<FieldEdit> fieldEdits(const BatchEdit& edit)
{
    // The order is type, man, date, page, note. It fixes the order of BatchRecord::columns, of
    // each row's before and after values, and of at[3 + field] in changeListed.
    std::vector<FieldEdit> fields;
    if (edit.type)
        fields.push_back({QStringLiteral("type"), edit.type, TextEdit::Replace, {}, false, QStringLiteral("类型")});
    if (edit.actors)
        fields.push_back({QStringLiteral("man"), edit.actors, edit.actorsEdit,
                          QString::fromUtf16(ActorsSeparator), false, QStringLiteral("演员")});
    if (edit.date)
        fields.push_back({QStringLiteral("date"), edit.date, TextEdit::Replace, {}, false, QStringLiteral("日期")});
    if (edit.pictureFolder)
        fields.push_back({QStringLiteral("page"), edit.pictureFolder, TextEdit::Replace, {}, true,
                          QStringLiteral("图片")});
    if (edit.synopsis)
        fields.push_back({QStringLiteral("note"), edit.synopsis, edit.synopsisEdit,
                          QString::fromUtf16(SynopsisSeparator), false, QStringLiteral("简介")});
    return fields;
}

// The new value of one field of one row, or the refusal: a text whose bytes
// are not text cannot be added to or moved without changing them unseen.
Result<StoredValue> newValue(const FieldEdit& field, const StoredValue& old, const StoredValue& replacement,
                             const QString& title)
{
    // Replace never reads the old value, so a stored value of any type, NULL included, is
    // overwritten.
    if (!field.pictureFolder && field.edit == TextEdit::Replace)
        return replacement;
    const auto [text, exact] = exactText(old);
    if (!exact)
        return Failure{UnreadableStoredText,
                       QStringLiteral("[%1]电影记录的%2不是有效的文字，不能在它后面追加或改它的文件夹；批量修改没有改动任何电影")
                           .arg(title, field.caption)};
    if (field.pictureFolder)
        return text.isEmpty() ? old : StoredValue::text(PictureInFolder(*field.text, text));
    // Appending "乙" with separator s to stored "甲" gives "甲" + s + "乙". Appending to an empty or
    // NULL value gives just "乙".
    return StoredValue::text(text.isEmpty() ? *field.text : text + field.separator + *field.text);
}

// Changes `movies` inside the caller's transaction.
Result<BatchRecord> changeListed(CatalogConnection& catalog, const std::vector<ListedMovie>& movies,
                                 const BatchEdit& edit)
{
    const QString nothingDone = QStringLiteral("批量修改没有改动任何电影");
    CatalogConnection::State& state = *catalog.state();
    // Table columns in table order. With the leading row id in the SELECT, table column c is read
    // at statement column c + 1.
    const Result<QStringList> columns = CatalogColumns(catalog);
    if (!columns)
        return columns.failure();
    const std::vector<FieldEdit> fields = fieldEdits(edit);
    // The first three names check each row against the listing; each edited field's column follows
    // at index 3 + field.
    QStringList names = {QStringLiteral("type"), QStringLiteral("name"), QStringLiteral("date")};
    for (const FieldEdit& field : fields)
        names.append(field.column);
    const std::vector<int> at = indexesOf(columns.value(), names);
    for (std::size_t index = 0; index < at.size(); ++index)
        if (at[index] < 0)
            return Failure{SQLITE_ERROR, QStringLiteral("目录的表 mov 没有“%1”列").arg(names[qsizetype(index)])};

    BatchRecord record;
    for (std::size_t field = 0; field < fields.size(); ++field)
        record.columns.append(columns.value()[at[3 + field]]);
    std::unordered_map<qint64, std::size_t> place;
    place.reserve(movies.size());
    std::vector<qint64> ids;
    ids.reserve(movies.size());
    // Listing the same row id twice gives one row. place maps a row id to its position in ids.
    for (std::size_t index = 0; index < movies.size(); ++index)
        if (place.emplace(movies[index].rowid, ids.size()).second)
            ids.push_back(movies[index].rowid);
    std::vector<std::size_t> movieOf(ids.size());
    for (std::size_t index = 0; index < movies.size(); ++index)
        movieOf[place[movies[index].rowid]] = index;
    record.rows.resize(ids.size());
    std::vector<bool> seen(ids.size(), false);

    std::vector<StoredValue> replacements;
    for (const FieldEdit& field : fields)
        replacements.push_back(StoredValue::text(field.text.value_or(QString())));

    std::optional<Failure> refused;
    // "SELECT rowid, *" puts the row id in column 0 and the whole table row after it.
    const std::string read = chunkSql(QStringLiteral("SELECT %1, * FROM mov WHERE %1 IN").arg(state.rowid));
    const Status scanned = readChunks(state, read, ids, [&](sqlite3_stmt* row) {
        const qint64 rowid = sqlite3_column_int64(row, 0);
        const auto found = place.find(rowid);
        if (found == place.end())
            return true;
        const ListedMovie& movie = movies[movieOf[found->second]];
        // A movie whose type, name or date no longer reads as listed refuses the whole batch
        // before anything is written.
        if (columnText(row, at[0] + 1) != movie.type || columnText(row, at[1] + 1) != movie.name
            || columnText(row, at[2] + 1) != movie.date) {
            refused = changedSinceListed(movie.name, nothingDone);
            return false;
        }
        BatchedRow& batched = record.rows[found->second];
        seen[found->second] = true;
        batched.rowid = rowid;
        batched.title = movie.name;
        // The fingerprint covers the whole table row without the leading row id, as RewriteBatch
        // computes it later.
        batched.wholeBefore = fingerprint(row, 1);
        batched.before.reserve(fields.size());
        batched.after.reserve(fields.size());
        for (std::size_t field = 0; field < fields.size(); ++field) {
            StoredValue old = columnValue(row, at[3 + field] + 1);
            Result<StoredValue> made = newValue(fields[field], old, replacements[field], movie.name);
            if (!made) {
                refused = made.failure();
                return false;
            }
            batched.before.push_back(std::move(old));
            batched.after.push_back(std::move(made).value());
        }
        return true;
    });
    // A failure or refusal returns before any write. The caller's transaction is never committed,
    // so its destructor rolls back.
    if (!scanned)
        return scanned.failure();
    if (refused)
        return *refused;
    // A listed row that no chunk returned was deleted after it was listed.
    for (std::size_t index = 0; index < ids.size(); ++index)
        if (!seen[index])
            return changedSinceListed(movies[movieOf[index]].name, nothingDone);

    const Result<qint64> written =
        writeRows(state, record.columns, record.rows, [](const BatchedRow& row) -> const std::vector<StoredValue>& {
            return row.after;
        });
    if (!written)
        return written.failure();
    // Any shortfall means the catalog's triggers ignored some UPDATE. Returning a failure leaves
    // the caller's transaction uncommitted, so every row written so far is rolled back.
    if (written.value() != qint64(record.rows.size()))
        return droppedByTrigger(nothingDone);

    // Read back inside the transaction: what a column's type (or a trigger)
    // made of a text is seen before anything is committed. The rest of the
    // row is as it was read, so its fingerprint follows from the values.
    std::fill(seen.begin(), seen.end(), false);
    QStringList writtenColumns;
    for (const QString& column : record.columns)
        writtenColumns.append(quotedIdentifier(column));
    // Selects the row id and then only the written columns, so field f is read at statement column
    // f + 1.
    const std::string readBack = chunkSql(
        QStringLiteral("SELECT %1, %2 FROM mov WHERE %1 IN").arg(state.rowid, writtenColumns.join(QStringLiteral(", "))));
    const Status checked = readChunks(state, readBack, ids, [&](sqlite3_stmt* row) {
        const auto found = place.find(sqlite3_column_int64(row, 0));
        if (found == place.end())
            return true;
        BatchedRow& batched = record.rows[found->second];
        seen[found->second] = true;
        batched.wholeAfter = batched.wholeBefore;
        for (std::size_t field = 0; field < fields.size(); ++field) {
            // Replaces each edited column's part in the old fingerprint, using the table column
            // index that fingerprint(row, 1) uses. Unsigned wraparound keeps the result equal to a
            // fresh fingerprint of the row.
            batched.wholeAfter += valuePart(at[3 + field], batched.after[field])
                - valuePart(at[3 + field], batched.before[field]);
            const StoredValue stored = columnValue(row, int(field) + 1);
            // Column affinity can change what was bound. A type "1" written to a column of INTEGER
            // affinity is stored as integer 1, which differs from text "1", so the batch is
            // refused.
            if (stored != batched.after[field]) {
                refused = Failure{TextChangedByColumnType,
                                  QStringLiteral("数据类型不匹配：目录的“%1”列按它的类型会把[%2]的“%3”存成“%4”；%5")
                                      .arg(record.columns[qsizetype(field)], batched.title,
                                           shown(batched.after[field].toText()), shown(stored.toText()), nothingDone)};
                return false;
            }
        }
        return true;
    });
    if (!checked)
        return checked.failure();
    if (refused)
        return *refused;
    // A row missing after the write was removed by a trigger.
    if (std::find(seen.begin(), seen.end(), false) != seen.end())
        return droppedByTrigger(nothingDone);
    return record;
}

// The rows of `ids` that are there now, each handed to `row` with its
// statement; stops when `row` returns false.
template <typename Row>
Status readWholeRows(CatalogConnection::State& state, const std::vector<qint64>& ids, Row&& row)
{
    // Same row layout as changeListed's read: row id first, then every table column.
    const std::string read = chunkSql(QStringLiteral("SELECT %1, * FROM mov WHERE %1 IN").arg(state.rowid));
    return readChunks(state, read, ids, std::forward<Row>(row));
}

} // namespace

Status CheckTypeName(const QString& type)
{
    // Whitespace-only names are refused. The length is counted in UTF-16 units, as QString::size
    // counts them.
    if (type.trimmed().isEmpty())
        return Failure{EmptyType, QStringLiteral("类型不能为空")};
    if (type.size() > MaxTypeLength)
        return Failure{TypeTooLong,
                       QStringLiteral("类型太长：最多%1个字，现在是%2个字").arg(MaxTypeLength).arg(type.size())};
    for (const QChar c : type)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            return Failure{TypeWithControls, QStringLiteral("类型里不能有换行符或制表符")};
    return Succeeded();
}

Status CheckBatchEdit(const BatchEdit& edit)
{
    // At least one field must be chosen.
    if (!edit.type && !edit.actors && !edit.date && !edit.pictureFolder && !edit.synopsis)
        return Failure{NothingChosen, QStringLiteral("没有勾选要修改的项目")};
    if (edit.type)
        if (Status checked = CheckTypeName(*edit.type); !checked)
            return checked;
    // Replacing with empty text is allowed and clears the field; appending empty text is refused.
    if (edit.actors && edit.actorsEdit == TextEdit::Append && edit.actors->isEmpty())
        return Failure{NothingToAppend, QStringLiteral("要追加的演员是空的")};
    if (edit.synopsis && edit.synopsisEdit == TextEdit::Append && edit.synopsis->isEmpty())
        return Failure{NothingToAppend, QStringLiteral("要追加的简介是空的")};
    // Both the length and the date must fit. "2024-1-31" fails the length check, and "2024-02-30"
    // fails because the date does not exist.
    if (edit.date
        && (edit.date->size() != 10 || !QDate::fromString(*edit.date, QStringLiteral("yyyy-MM-dd")).isValid()))
        return Failure{BadBatchDate,
                       QStringLiteral("日期[%1]不对：要写成 yyyy-mm-dd，例如 2024-01-31").arg(shown(*edit.date))};
    if (edit.pictureFolder && !isFolderPath(*edit.pictureFolder))
        return Failure{NotAFolderPath,
                       QStringLiteral("图片文件夹[%1]不是文件夹的完整路径：要写成 \\\\服务器\\共享\\文件夹 或 D:\\文件夹")
                           .arg(shown(*edit.pictureFolder))};
    return Succeeded();
}

QString PictureInFolder(const QString& folder, const QString& picturePath)
{
    // An empty picture path stays empty, so no file name is invented.
    if (picturePath.isEmpty())
        return picturePath;
    const QString base = withoutTrailingSeparators(folder);
    // '/' is used only when the folder contains '/' and no '\'. For example, "/srv/pics" gives
    // '/', while "D:\pics" and mixed forms give '\'.
    const QChar separator = base.contains(QLatin1Char('/')) && !base.contains(QLatin1Char('\\')) ? QLatin1Char('/')
                                                                                               : QLatin1Char('\\');
    // When the path has no separator, cut is -1, so the whole path is kept as the file name.
    // "\\old\x\a.jpg" moved into "D:\pics\" becomes "D:\pics\a.jpg".
    const qsizetype cut = std::max(picturePath.lastIndexOf(QLatin1Char('\\')), picturePath.lastIndexOf(QLatin1Char('/')));
    return base + separator + picturePath.mid(cut + 1);
}

Result<BatchRecord> ChangeMovies(CatalogConnection& catalog, const std::vector<ListedMovie>& movies,
                                 const BatchEdit& edit)
{
    // Checks run before the transaction begins, so a refused edit takes no write lock.
    if (Status checked = CheckBatchEdit(edit); !checked)
        return checked.failure();
    if (movies.empty())
        return Failure{NoMovieChosen, QStringLiteral("没有选中电影")};
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    Result<BatchRecord> changed = changeListed(catalog, movies, edit);
    // Returning here without Commit lets the transaction's destructor undo any partial writes.
    if (!changed)
        return changed;
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    return changed;
}

Result<std::vector<TypeCount>> CountTypes(const CatalogConnection& catalog)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    // Groups whose stored bytes differ (NULL and empty text, say) but read as
    // one text are one type, as the list shows them.
    QHash<QString, qsizetype> counts;
    QStringList types;
    const Status read = state.value()->query("SELECT type, count(*) FROM mov GROUP BY type", [](Binder&) {},
                                             [&](sqlite3_stmt* row) {
                                                 const QString type = columnText(row, 0);
                                                 // Types keep the order in which they were first seen
                                                 // until the sort below. Counts of groups that read
                                                 // as the same text are added together.
                                                 if (!counts.contains(type))
                                                     types.append(type);
                                                 counts[type] += sqlite3_column_int64(row, 1);
                                                 return true;
                                             });
    if (!read)
        return read.failure();
    // Sorted by the catalog's type order, matching the order ListMovies shows.
    state.value()->typeOrder.sort(types);
    std::vector<TypeCount> listed;
    listed.reserve(std::size_t(types.size()));
    for (const QString& type : types)
        listed.push_back(TypeCount{type, counts.value(type)});
    return listed;
}

Result<BatchRecord> RenameType(CatalogConnection& catalog, const QString& from, const QString& to,
                               const std::optional<std::vector<ListedMovie>>& listed)
{
    if (Status checked = CheckTypeName(to); !checked)
        return checked.failure();
    // The comparison is exact, so a change of case alone counts as a rename.
    if (from == to)
        return Failure{SameTypeName, QStringLiteral("新类型[%1]和原来的类型一样").arg(shown(to))};
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    CatalogConnection::State& state = *catalog.state();
    std::vector<ListedMovie> ofType;
    // Every row is read and its type compared as text in C++, so NULL and empty types match each
    // other and differences of case stay distinct.
    const Status read = state.query(
        sqlText(QStringLiteral("SELECT %1, type, name, date FROM mov ORDER BY %1").arg(state.rowid)), [](Binder&) {},
        [&](sqlite3_stmt* row) {
            if (columnText(row, 1) == from)
                ofType.push_back(
                    ListedMovie{sqlite3_column_int64(row, 0), from, columnText(row, 2), columnText(row, 3)});
            return true;
        });
    if (!read)
        return read.failure();
    if (ofType.empty())
        return Failure{NoMovieOfType, QStringLiteral("目录中没有类型为[%1]的电影").arg(shown(from))};
    // When the caller passes the movies it showed, the ids of that list must equal the ids of the
    // current rows of the type, in both directions. A movie that joined or left the type meanwhile
    // refuses the rename.
    if (listed) {
        const QString nothingDone = QStringLiteral("类型没有修改");
        std::unordered_set<qint64> shownIds;
        for (const ListedMovie& movie : *listed)
            shownIds.insert(movie.rowid);
        std::unordered_set<qint64> nowIds;
        for (const ListedMovie& movie : ofType) {
            nowIds.insert(movie.rowid);
            if (!shownIds.count(movie.rowid))
                return changedSinceListed(movie.name, nothingDone);
        }
        for (const ListedMovie& movie : *listed)
            if (!nowIds.count(movie.rowid))
                return changedSinceListed(movie.name, nothingDone);
    }
    BatchEdit edit;
    edit.type = to;
    // changeListed also checks each movie's type, name and date, and does the writing and the
    // read-back.
    Result<BatchRecord> renamed = changeListed(catalog, listed ? *listed : ofType, edit);
    if (!renamed)
        return renamed;
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    return renamed;
}

Result<std::optional<QString>> RewriteBatch(CatalogConnection& catalog, const BatchRecord& record,
                                            BatchDirection direction)
{
    // Back undoes the batch by writing the before values; forward redoes it by writing the after
    // values.
    const bool back = direction == BatchDirection::Back;
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    CatalogConnection::State& state = *catalog.state();
    std::unordered_map<qint64, std::size_t> place;
    place.reserve(record.rows.size());
    std::vector<qint64> ids;
    ids.reserve(record.rows.size());
    for (std::size_t index = 0; index < record.rows.size(); ++index) {
        place.emplace(record.rows[index].rowid, index);
        ids.push_back(record.rows[index].rowid);
    }
    std::vector<bool> seen(ids.size(), false);
    std::optional<QString> changed;
    const Status read = readWholeRows(state, ids, [&](sqlite3_stmt* row) {
        const auto found = place.find(sqlite3_column_int64(row, 0));
        if (found == place.end())
            return true;
        const BatchedRow& batched = record.rows[found->second];
        seen[found->second] = true;
        // Each row must be exactly as the batch left it (back) or as it found it (forward).
        // Otherwise the row's title comes back as the value, not as a failure, and nothing is
        // written.
        if (fingerprint(row, 1) != (back ? batched.wholeAfter : batched.wholeBefore)) {
            changed = batched.title;
            return false;
        }
        return true;
    });
    if (!read)
        return read.failure();
    if (changed)
        return changed;
    // A row that has gone also stops the rewrite, and its title comes back.
    for (std::size_t index = 0; index < ids.size(); ++index)
        if (!seen[index])
            return std::optional<QString>(record.rows[index].title);
    const Result<qint64> written =
        writeRows(state, record.columns, record.rows, [back](const BatchedRow& row) -> const std::vector<StoredValue>& {
            return back ? row.before : row.after;
        });
    if (!written)
        return written.failure();
    // A shortfall means triggers ignored some UPDATE. The transaction is left uncommitted and
    // rolls back.
    if (written.value() != qint64(record.rows.size()))
        return droppedByTrigger(QStringLiteral("目录没有改变"));
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    // An empty optional means every row was rewritten and committed.
    return std::optional<QString>();
}

Result<RemovedRows> RemoveMovies(CatalogConnection& catalog, const std::vector<ListedMovie>& movies)
{
    if (movies.empty())
        return Failure{NoMovieChosen, QStringLiteral("没有选中电影")};
    const QString nothingDone = QStringLiteral("没有删除任何电影");
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    CatalogConnection::State& state = *catalog.state();
    Result<QStringList> columns = CatalogColumns(catalog);
    if (!columns)
        return columns.failure();
    const std::vector<int> at =
        indexesOf(columns.value(), {QStringLiteral("type"), QStringLiteral("name"), QStringLiteral("date")});
    std::unordered_map<qint64, std::size_t> place;
    std::vector<qint64> ids;
    // For a row id listed twice, the first listing keeps the place, and later duplicates keep
    // empty slots in rows.
    for (std::size_t index = 0; index < movies.size(); ++index)
        if (place.emplace(movies[index].rowid, index).second)
            ids.push_back(movies[index].rowid);

    RemovedRows removed;
    removed.columns = std::move(columns).value();
    std::vector<std::optional<StoredRow>> rows(movies.size());
    std::optional<Failure> refused;
    const Status read = readWholeRows(state, ids, [&](sqlite3_stmt* row) {
        const auto found = place.find(sqlite3_column_int64(row, 0));
        if (found == place.end())
            return true;
        const ListedMovie& movie = movies[found->second];
        // A column that the table lacks reads as empty text, so it matches a listing whose field
        // is empty.
        const auto text = [&](int index) { return at[std::size_t(index)] < 0 ? QString() : columnText(row, at[std::size_t(index)] + 1); };
        if (text(0) != movie.type || text(1) != movie.name || text(2) != movie.date) {
            refused = changedSinceListed(movie.name, nothingDone);
            return false;
        }
        StoredRow stored;
        stored.rowid = found->first;
        // Keeps every table column after the row id, in table order, to line up with
        // removed.columns.
        for (int column = 1; column < sqlite3_column_count(row); ++column)
            stored.values.push_back(columnValue(row, column));
        rows[found->second] = std::move(stored);
        return true;
    });
    if (!read)
        return read.failure();
    if (refused)
        return *refused;
    // Each distinct row id must have been read. Otherwise the movie was deleted after it was
    // listed.
    for (const auto& [rowid, index] : place) {
        if (!rows[index])
            return changedSinceListed(movies[index].name, nothingDone);
    }
    const Result<qint64> deleted = changeChunks(
        state, chunkSql(QStringLiteral("DELETE FROM mov WHERE %1 IN").arg(state.rowid)), {}, ids);
    if (!deleted)
        return deleted.failure();
    // The count is compared with the distinct ids, which padding does not inflate. A shortfall
    // means a trigger ignored a DELETE.
    if (deleted.value() != qint64(ids.size()))
        return droppedByTrigger(nothingDone);
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    // The result is built only after the commit, in listing order, and skips the empty slots left
    // by duplicate row ids.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (!rows[index])
            continue;
        removed.rows.push_back(std::move(*rows[index]));
        removed.titles.push_back(movies[index].name);
    }
    return removed;
}

Result<std::optional<QString>> RewriteRemoval(CatalogConnection& catalog, const RemovedRows& removed,
                                              BatchDirection direction)
{
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    CatalogConnection::State& state = *catalog.state();
    std::unordered_map<qint64, std::size_t> place;
    std::vector<qint64> ids;
    for (std::size_t index = 0; index < removed.rows.size(); ++index) {
        place.emplace(removed.rows[index].rowid, index);
        ids.push_back(removed.rows[index].rowid);
    }
    std::vector<bool> seen(ids.size(), false);
    std::optional<QString> changed;
    const bool back = direction == BatchDirection::Back;
    // Any row found with one of the ids stops a put-back, because `same` starts false when going
    // back. A repeated delete goes on only when the row has the same column count and equal
    // values.
    const Status read = readWholeRows(state, ids, [&](sqlite3_stmt* row) {
        const auto found = place.find(sqlite3_column_int64(row, 0));
        if (found == place.end())
            return true;
        seen[found->second] = true;
        // Putting back: the row id must be free. Deleting again: the row must
        // be as it was put back.
        bool same = !back && sqlite3_column_count(row) - 1 == int(removed.rows[found->second].values.size());
        for (int column = 1; same && column < sqlite3_column_count(row); ++column)
            same = columnValue(row, column) == removed.rows[found->second].values[std::size_t(column - 1)];
        if (!same) {
            changed = removed.titles[found->second];
            return false;
        }
        return true;
    });
    if (!read)
        return read.failure();
    if (changed)
        return changed;
    if (back) {
        // RowIds::Keep puts every row back under its own id. Called inside this transaction,
        // AppendRows runs as its savepoint, so the put-back is committed below or rolled back with
        // everything else.
        if (const auto added = AppendRows(catalog, removed.columns, removed.rows, RowIds::Keep); !added)
            return added.failure();
    } else {
        // Deleting again needs every removed row to be present, and a missing one returns its
        // title.
        for (std::size_t index = 0; index < ids.size(); ++index)
            if (!seen[index])
                return std::optional<QString>(removed.titles[index]);
        const Result<qint64> deleted = changeChunks(
            state, chunkSql(QStringLiteral("DELETE FROM mov WHERE %1 IN").arg(state.rowid)), {}, ids);
        if (!deleted)
            return deleted.failure();
        if (deleted.value() != qint64(ids.size()))
            return droppedByTrigger(QStringLiteral("目录没有改变"));
    }
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    return std::optional<QString>();
}

} // namespace selvaro
