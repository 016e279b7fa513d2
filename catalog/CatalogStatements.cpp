/*
 * Helpers for code that reaches the catalog through Qt's SQL module. They give the open state or a
 * failure, keep one QSqlQuery per slot that is prepared only once, and convert text so that empty
 * text stays apart from NULL when reading and when binding.
 */
#include "CatalogStatements.h"


#include <sqlite3.h>

namespace selvaro {

Result<CatalogConnection::State*> openState(const CatalogConnection& catalog)
{
    if (!catalog.isOpen())
        return Failure{SQLITE_MISUSE, QStringLiteral("目录未打开")};
    return catalog.state();
}

Result<QSqlQuery*> preparedStatement(CatalogConnection::State& state,
                                     std::optional<QSqlQuery>& slot, const QString& sql)
{
    if (!slot) {
        QSqlQuery query(state.database);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            return failureFrom(query.lastError());
        // The slot is filled only after prepare succeeded, so a failed preparation leaves it empty
        // and the next call prepares again.
        slot.emplace(std::move(query));
    }
    return &*slot;
}

QString textOf(const QVariant& value)
{
    QString text = value.toString();
    // toString of a NULL QVariant gives a null QString; a non-null empty one comes back instead.
    return text.isNull() ? QStringLiteral("") : text;
}

QString boundText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace selvaro
