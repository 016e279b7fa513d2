/*
 * Builds a check's input from a catalog folder. It tests that the catalog file exists, then opens
 * the catalog and reads every row through ForEachRow, keeping five columns and the rowid. Last, it
 * reads the two folder settings from the settings file in the same folder. Movies and rowids are
 * filled in one step per row, so the same index names one row in both, and Finding.movie relies on
 * that index. Any failure along the way is returned as it came, and no partial input is handed
 * out.
 */
#include "check/CheckSource.h"

#include "catalog/CatalogRows.h"
#include "catalog/CatalogStore.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace selvaro {

Result<std::shared_ptr<const CheckInput>> LoadCheckInput(const QString& folder)
{
    const QDir dir(folder);
    const QString catalogPath = dir.filePath(QString::fromUtf8(CatalogFileName));
    // The file is tested before the open, so a missing catalog fails with ENOENT and its own path.
    if (!QFileInfo(catalogPath).isFile())
        return Failure{ENOENT, QStringLiteral("目录文件不存在：%1").arg(catalogPath)};
    Result<CatalogConnection> catalog = OpenCatalogForReading(folder);
    if (!catalog)
        return catalog.failure();

    auto input = std::make_shared<CheckInput>();
    input->catalogPath = catalogPath;
    // The columns the check needs, found by name once; the actors and the
    // synopsis stay behind.
    int columnOf[5] = {-1, -1, -1, -1, -1};
    bool found = false;
    // The order here fixes the indexes of columnOf that text(i) uses below: 0 type, 1 ul, 2 name,
    // 3 page, 4 date.
    static const char* const needed[5] = {"type", "ul", "name", "page", "date"};
    const Status read = ForEachRow(catalog.value(), [&](const QStringList& columns, const StoredRow& row) {
        // Positions are looked up on the first row only, since every row of the table has the same
        // columns; a table without rows never gets here and leaves movies empty.
        if (!found) {
            // SQLite's column names compare without regard to ASCII case.
            for (int i = 0; i < 5; ++i) {
                for (qsizetype c = 0; c < columns.size(); ++c) {
                    // A name found twice takes its last position, and a name not found keeps -1.
                    if (columns[c].compare(QLatin1String(needed[i]), Qt::CaseInsensitive) == 0)
                        columnOf[i] = int(c);
                }
            }
            found = true;
        }
        auto text = [&](int i) {
            const int column = columnOf[i];
            // A column that is missing, or that lies past the end of this row's values, reads as
            // an empty text and does not fail the load.
            return column >= 0 && size_t(column) < row.values.size() ? row.values[size_t(column)].toText() : QString();
        };
        input->movies.push_back(MovieRecord{text(0), text(1), text(2), {}, text(3), text(4), {}});
        input->rowids.push_back(row.rowid);
        return true;
    });
    if (!read)
        return read.failure();

    const QString settings = dir.filePath(QString::fromUtf8(SettingsFileName));
    const QString section = QString::fromUtf8(SettingsSection);
    input->movieFolder = ReadSetting(settings, section, QString::fromUtf8(MovieFolderKey));
    input->pictureFolder = ReadSetting(settings, section, QString::fromUtf8(PictureFolderKey));
    // From here the input is shared read-only.
    return std::shared_ptr<const CheckInput>(std::move(input));
}

} // namespace selvaro
