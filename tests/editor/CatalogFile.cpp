#include "CatalogFile.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace selvaro::testing {

QStringList Texts(const MovieRecord& movie)
{
    return {movie.type, movie.ul, movie.name, movie.man, movie.page, movie.date, movie.note};
}

QList<QStringList> CatalogRows(const QString& catalogPath, QString* error)
{
    QList<QStringList> rows;
    const QString connection = QStringLiteral("catalog-rows-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(catalogPath);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        QSqlQuery query(database);
        const bool read =
            database.open()
            && query.exec(QStringLiteral("SELECT type, ul, name, man, page, date, note FROM mov ORDER BY rowid"));
        while (read && query.next()) {
            QStringList texts;
            for (int column = 0; column < 7; ++column)
                texts.append(query.value(column).isNull() ? QStringLiteral("<NULL>") : query.value(column).toString());
            rows.append(texts);
        }
        if (error)
            *error = read ? QString() : database.lastError().text() + query.lastError().text();
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace selvaro::testing
