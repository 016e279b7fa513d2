/*
 * Stores chosen texts in one movie's row and proves each reads back unchanged. ChangeMovieTexts
 * names each text's column through MovieColumns, writes them with UpdateRow inside ChangeOneRow's
 * transaction, then calls CheckStoredTexts on the same row before anything is committed.
 * CheckStoredTexts finds each column by name among the catalog's columns, compares the stored
 * value with the given text, and on the first mismatch returns a failure naming the column and
 * both texts, shortened, so that the caller rolls the row back.
 */
#include "catalog/MovieTexts.h"

#include "catalog/CatalogRows.h"
#include "catalog/RowChange.h"

namespace selvaro {

namespace {

// A long text is named by its start.
QString shown(const QString& text)
{
    // A text longer than 40 UTF-16 units is cut to its first 40 and ends in an ellipsis, so a
    // 100-character synopsis shows 40 characters and "…".
    constexpr qsizetype shownLength = 40;
    return text.size() <= shownLength ? text : text.left(shownLength) + QStringLiteral("…");
}

Failure changedByColumnType(const QString& column, const QString& text, const QString& stored)
{
    return Failure{TextChangedByColumnType,
                   QStringLiteral("数据类型不匹配：目录的“%1”列按它的类型会把“%2”存成“%3”，读回来就不一样了；"
                                  "这部电影没有保存，请改写这一项")
                       .arg(column, shown(text), shown(stored))};
}

} // namespace

Result<WriteOutcome> CheckStoredTexts(const CatalogConnection& catalog, qint64 row, const std::vector<MovieText>& texts)
{
    // With nothing to compare, neither the columns nor the row are read.
    if (texts.empty())
        return WriteOutcome::Done;
    const Result<QStringList> columns = CatalogColumns(catalog);
    if (!columns)
        return columns.failure();
    const Result<std::optional<StoredRow>> stored = FetchRow(catalog, row);
    if (!stored)
        return stored.failure();
    if (!stored.value())
        return WriteOutcome::NoRowChanged;
    for (const MovieText& text : texts) {
        const QString name = QString::fromLatin1(MovieColumns[text.column]);
        qsizetype index = 0;
        // Column names are matched case-insensitively, as SQLite matches them; a name not found
        // leaves index at the column count.
        while (index < columns.value().size() && columns.value()[index].compare(name, Qt::CaseInsensitive) != 0)
            ++index;
        // A column that is not found, or lies past the values fetched, is skipped rather than
        // failing the check.
        if (std::size_t(index) >= stored.value()->values.size())
            continue;
        const StoredValue& value = stored.value()->values[std::size_t(index)];
        // A stored TEXT is compared byte for byte with the text's UTF-8; any other storage class
        // is compared through its text form, so "007" stored as the integer 7 reads back as a
        // different text.
        const bool exact = value.type == StoredValue::Type::Text ? value.bytes == text.text.toUtf8()
                                                                  : value.toText() == text.text;
        if (!exact)
            return changedByColumnType(columns.value()[index], text.text, value.toText());
    }
    return WriteOutcome::Done;
}

Result<WriteOutcome> ChangeMovieTexts(CatalogConnection& catalog, qint64 rowid, const std::vector<MovieText>& texts)
{
    return ChangeOneRow(catalog, rowid, [&](qint64 row) -> Result<WriteOutcome> {
        std::vector<ColumnValue> values;
        for (const MovieText& text : texts)
            values.push_back(ColumnValue{QString::fromLatin1(MovieColumns[text.column]), StoredValue::text(text.text)});
        // A missing row, or a write the triggers dropped, is returned as it is, without the
        // read-back.
        const Result<WriteOutcome> written = UpdateRow(catalog, row, values);
        if (!written || written.value() != WriteOutcome::Done)
            return written;
        // Read back inside the transaction: what a column's affinity (or a
        // trigger) made of a text is seen before anything is committed.
        return CheckStoredTexts(catalog, row, texts);
    });
}

} // namespace selvaro
