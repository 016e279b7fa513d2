/*
 * Helpers that let editor tests check a catalog from outside the window: a movie's seven texts,
 * the mov table's rows, and a file's raw bytes.
 */
#include "tests/editor/CatalogFile.h"

#include "tests/catalog/RawCatalog.h"

#include <QFile>

namespace selvaro::testing {

QStringList Texts(const MovieRecord& movie)
{
    // Same order as the SELECT in CatalogRows, so a record compares directly with a stored row.
    return {movie.type, movie.ul, movie.name, movie.man, movie.page, movie.date, movie.note};
}

QList<QStringList> CatalogRows(const QString& catalogPath, QString* error)
{
    return test::readRows(catalogPath,
                          QStringLiteral("SELECT type, ul, name, man, page, date, note FROM mov ORDER BY rowid"), error);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace selvaro::testing
