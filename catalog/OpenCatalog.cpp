#include "CatalogState.h"
#include "CatalogSchema.h"
#include "SqliteFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace selvaro {

namespace {

// The file is opened by URI without the right to create: a catalog that
// vanished after it was created must fail, not come back empty.
QString databaseUri(const QString& filePath)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    return QString::fromLatin1(url.toEncoded());
}

} // namespace

Result<CatalogConnection> OpenCatalog(const QString& programFolder,
                                      std::chrono::milliseconds busyTimeout)
{
    const QString filePath = QDir(programFolder).filePath(QLatin1String(CatalogFileName));
    if (!QFileInfo::exists(filePath)) {
        if (Status created = createCatalogFile(filePath); !created)
            return created.failure();
    }

    auto state = std::make_unique<CatalogConnection::State>(
        filePath, QStringLiteral("selvaro-catalog-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    state->database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), state->connectionName);
    if (!state->database.isValid())
        return fileFailure(filePath, state->database.lastError());

    state->database.setDatabaseName(databaseUri(filePath));
    state->database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1")
                                          .arg(std::clamp<qint64>(busyTimeout.count(), 0, INT_MAX)));
    if (!state->database.open())
        return fileFailure(filePath, state->database.lastError());

    if (Status checked = checkCatalogTable(state->database, filePath); !checked)
        return checked.failure();

    if (Status indexed = ensureNameIndex(state->database, filePath); !indexed)
        return indexed.failure();

    return CatalogConnection(std::move(state));
}

} // namespace selvaro
