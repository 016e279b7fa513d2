/*
 * Reads the first rows of an Access table or a CSV file into a PreviewTable and stops once enough
 * rows are held. Null values show as empty texts.
 */
#include "editor/transfer/TransferDialogs.h"

#include "csv/CsvReader.h"

namespace selvaro {

Result<PreviewTable> PreviewAccessRows(const QString& file, Jet3CodePage codePage, int rows)
{
    PreviewTable table;
    AccessReadOptions options;
    options.codePage = codePage;
    const auto read = ReadAccessTable(file, options,
                                      {[&](const AccessTableInfo& info) {
                                           table.columns = info.columns;
                                           // When rows is 0, only the column names are wanted.
                                           return rows > 0;
                                       },
                                       [&](AccessRow&& values) {
                                           QStringList texts;
                                           for (const AccessValue& value : values)
                                               texts.append(value.value_or(QString()));
                                           table.rows.push_back(texts);
                                           // Returns false once rows rows are held: for rows = 3,
                                           // the third row returns false.
                                           return int(table.rows.size()) < rows;
                                       }});
    if (!read)
        return read.failure();
    return table;
}

Result<PreviewTable> PreviewCsvRows(const QString& file, CsvEncoding encoding, int rows)
{
    PreviewTable table;
    CsvReadOptions options;
    options.encoding = encoding;
    bool header = true;
    const auto read = ReadCsv(file, options, [&](qint64, CsvRecord&& record) {
        QStringList texts;
        for (const CsvField& field : record)
            texts.append(field.value_or(QString()));
        // The CSV's first record is its header and fills the columns; rows counts only the records
        // after it.
        if (header)
            table.columns = texts;
        else
            table.rows.push_back(texts);
        header = false;
        // After the header the row count is 0, so reading goes on unless rows is 0.
        return int(table.rows.size()) < rows;
    });
    if (!read)
        return read.failure();
    return table;
}

} // namespace selvaro
