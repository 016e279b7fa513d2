/*
 * Adds scanned movie records to the catalog inside one transaction, leaving out any movie whose
 * files the catalog or this same batch already names. It first reads every stored row under the
 * transaction, finding the "ul" column by name and feeding each file list into a KnownMovies set,
 * which is sealed before any lookup. It then appends each remaining movie through a RowAppender in
 * MovieColumns order, keeping the new row ids. It commits only after every append has succeeded,
 * and any failure returns before Commit. ScanAdditionText turns the result into a Chinese summary.
 */
#include "scan/ScanAddition.h"

#include "catalog/CatalogRows.h"
#include "catalog/CatalogTransaction.h"
#include "scan/KnownMovies.h"
#include "check/MoviePaths.h"
#include "catalog/RowAppender.h"

#include <QSet>

namespace selvaro {
namespace {

// The files of `ul` that the catalog already names, by their place.
bool namesAnyFile(const KnownMovies& known, const QString& ul, const PathLocator& locator)
{
    // A file list is semicolon-separated: empty pieces are skipped and each piece is trimmed, so
    // "a.mkv; b.mkv" checks "a.mkv" and "b.mkv".
    for (const QString& piece : ul.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString stored = piece.trimmed();
        // The lookup gets both the stored spelling and the local path the locator resolves it to,
        // so either form can match.
        if (!stored.isEmpty() && known.NamesFile(stored, locator.Locate(stored).LocalPath()))
            return true;
    }
    return false;
}

} // namespace

Result<ScanAddition> AddScannedMovies(CatalogConnection& catalog, const std::vector<MovieRecord>& movies,
                                      const PathLocator& locator)
{
    Result<CatalogTransaction> transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();

    // Under the write lock: what the catalog names now.
    KnownMovies known;
    // The column index is searched for until it is found and then reused: an exact "ul" is tried
    // first, then any case, so "UL" also counts. A table without such a column adds nothing to
    // `known`.
    int ulColumn = -1;
    const Status read = ForEachRow(catalog, [&](const QStringList& columns, const StoredRow& row) {
        if (ulColumn < 0)
            ulColumn = int(columns.indexOf(QLatin1String("ul"), 0));
        if (ulColumn < 0) {
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (columns[i].compare(QLatin1String("ul"), Qt::CaseInsensitive) == 0)
                    ulColumn = int(i);
        }
        // A row shorter than the column index is skipped rather than read out of range.
        if (ulColumn >= 0 && size_t(ulColumn) < row.values.size())
            known.Add(locator, QString(), row.values[size_t(ulColumn)].toText(), QString());
        return true;
    });
    if (!read)
        return read.failure();
    // Sealed once all rows are in, before the first NamesFile lookup.
    known.Seal();

    QStringList columns;
    for (const char* column : MovieColumns)
        columns.append(QString::fromLatin1(column));
    RowAppender appender(catalog, columns);
    ScanAddition addition;
    QSet<QString> addedFiles; // a proposal list naming one file twice adds it once
    for (const MovieRecord& movie : movies) {
        // A movie is left out when any of its files was added earlier in this batch (two proposals
        // both naming "x.avi"), or when the catalog names one of them.
        bool twice = false;
        for (const QString& piece : movie.ul.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            twice = twice || addedFiles.contains(piece.trimmed());
        if (twice || namesAnyFile(known, movie.ul, locator)) {
            addition.alreadyAdded.append(movie.name);
            continue;
        }
        const std::vector<StoredValue> values{StoredValue::text(movie.type), StoredValue::text(movie.ul),
                                              StoredValue::text(movie.name), StoredValue::text(movie.man),
                                              StoredValue::text(movie.page), StoredValue::text(movie.date),
                                              StoredValue::text(movie.note)};
        // A failed append returns at once, before Commit is reached.
        if (Status appended = appender.Append(values); !appended)
            return appended.failure();
        // Ids are taken right after each append, so they follow the order of `movies`, minus the
        // movies left out.
        addition.addedRowIds.push_back(appender.LastRowId());
        for (const QString& piece : movie.ul.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            addedFiles.insert(piece.trimmed());
    }
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    // Set only after the commit has succeeded, from the count of ids.
    addition.added = qint64(addition.addedRowIds.size());
    return addition;
}

QString ScanAdditionText(const ScanAddition& addition)
{
    // The titles left out are joined with 」「 and wrapped once, so each title gets its own pair of
    // corner brackets.
    QString text = QStringLiteral("添加了 %1 部新电影").arg(addition.added);
    if (!addition.alreadyAdded.isEmpty())
        text += QStringLiteral("；%1 部没有添加，它们的文件已在目录中（可能刚被另一次扫描添加）：%2")
                    .arg(addition.alreadyAdded.size())
                    .arg(QStringLiteral("「") + addition.alreadyAdded.join(QStringLiteral("」「")) + QStringLiteral("」"));
    return text;
}

} // namespace selvaro
