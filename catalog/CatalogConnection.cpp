#include "CatalogState.h"

#include <utility>

namespace selvaro {

CatalogConnection::State::State(QString path, QString name)
    : filePath(std::move(path)), connectionName(std::move(name))
{
}

CatalogConnection::State::~State()
{
    // Qt removes a named connection cleanly only once no query and no copy of
    // the database object refers to it any more.
    listRecordset = SqliteStatement();
    typeRecordset = SqliteStatement();
    fetchStatement.reset();
    appendStatement.reset();
    overwriteStatement.reset();
    removeStatement.reset();
    const bool registered = database.isValid();
    database.close();
    database = QSqlDatabase();
    if (registered)
        QSqlDatabase::removeDatabase(connectionName);
}

CatalogConnection::CatalogConnection() = default;
CatalogConnection::CatalogConnection(std::unique_ptr<State> state) : m_state(std::move(state)) {}
CatalogConnection::~CatalogConnection() = default;
CatalogConnection::CatalogConnection(CatalogConnection&&) noexcept = default;
CatalogConnection& CatalogConnection::operator=(CatalogConnection&&) noexcept = default;

bool CatalogConnection::isOpen() const
{
    return m_state && m_state->database.isOpen();
}

QString CatalogConnection::filePath() const
{
    return m_state ? m_state->filePath : QString();
}

} // namespace selvaro
