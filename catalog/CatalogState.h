#pragma once

#include "CatalogStore.h"
#include "SqliteStatement.h"
#include "TypeOrder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

namespace selvaro {

// What one open catalog owns: its own named Qt connection and the statements
// prepared on it, kept for reuse until the connection goes.
struct CatalogConnection::State
{
    State(QString filePath, QString connectionName);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    QString filePath;
    QString connectionName;
    QSqlDatabase database;

    TypeOrder typeOrder;

    // Prepared on first use. The listing statements read whole results
    // straight from SQLite; the edit statements find, change and remove single
    // rows by title.
    SqliteStatement listRecordset;
    SqliteStatement typeRecordset;
    std::optional<QSqlQuery> fetchStatement;
    std::optional<QSqlQuery> appendStatement;
    std::optional<QSqlQuery> overwriteStatement;
    std::optional<QSqlQuery> removeStatement;
};

} // namespace selvaro
