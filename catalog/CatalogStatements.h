#pragma once

#include "CatalogState.h"
#include "SqliteFailure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

namespace selvaro {

// The state of an open catalog, or the failure to report for one that is not.
Result<CatalogConnection::State*> openState(const CatalogConnection& catalog);

// The statement kept in `slot`, prepared (forward only) on first use. A
// statement that fails to prepare is not kept, so a later call tries again.
Result<QSqlQuery*> preparedStatement(CatalogConnection::State& state,
                                     std::optional<QSqlQuery>& slot, const QString& sql);

// A value read from the catalog as text; NULL reads as empty text.
QString textOf(const QVariant& value);

// A text as it must be bound: Qt binds a null QString as SQL NULL, and the
// catalog stores empty texts as empty texts.
QString boundText(const QString& text);

} // namespace selvaro
