/*
 * Implements CatalogConnection over a heap-held State that owns the SQLite handle, the file path
 * and a statement cache keyed by SQL text. Accessors return neutral values (empty path, 0,
 * nullopt, false) when there is no state, as after a move.
 */
#include "catalog/CatalogState.h"

#include <utility>

namespace selvaro {

CatalogConnection::State::State(QString path) : filePath(std::move(path)) {}

// Each distinct SQL text is prepared once and then reused; the cache owns the statement, so the
// returned pointer lives until the cache is cleared.
Result<sqlite3_stmt*> CatalogConnection::State::statement(std::string_view sql)
{
    if (const auto found = statements.find(sql); found != statements.end())
        return found->second.get();
    Result<SqliteStatement> prepared = SqliteStatement::prepare(handle.get(), sql, filePath);
    if (!prepared)
        return prepared.failure();
    // The raw pointer is taken before `prepared` is moved into the map, because the move leaves
    // `prepared` empty.
    sqlite3_stmt* const raw = prepared.value().get();
    statements.emplace(std::string(sql), std::move(prepared).value());
    return raw;
}

Result<CatalogConnection::State*> openState(const CatalogConnection& catalog)
{
    // SQLITE_MISUSE marks a call made on a closed or moved-from connection.
    if (!catalog.isOpen())
        return CatalogNotOpenFailure(SQLITE_MISUSE);
    return catalog.state();
}

std::string sqlText(const QString& sql)
{
    return sql.toStdString();
}

Failure CatalogNotOpenFailure(int number, const QString& refused)
{
    // A non-empty `refused` names the refused action in the message.
    return Failure{number, refused.isEmpty() ? QStringLiteral("目录未打开") : QStringLiteral("目录未打开，不能%1").arg(refused)};
}

CatalogConnection::CatalogConnection() = default;
CatalogConnection::CatalogConnection(std::unique_ptr<State> state) : m_state(std::move(state)) {}
CatalogConnection::~CatalogConnection() = default;
CatalogConnection::CatalogConnection(CatalogConnection&&) noexcept = default;
CatalogConnection& CatalogConnection::operator=(CatalogConnection&&) noexcept = default;

bool CatalogConnection::isOpen() const
{
    // A State without a handle counts as closed.
    return m_state && m_state->handle;
}

QString CatalogConnection::filePath() const
{
    return m_state ? m_state->filePath : QString();
}

int CatalogConnection::changes() const
{
    // Counts the rows changed by the most recent statement on this handle, or 0 when the
    // connection is closed.
    return isOpen() ? sqlite3_changes(m_state->handle.get()) : 0;
}

std::optional<MountEntry> CatalogConnection::networkMount() const
{
    return m_state ? m_state->networkMount : std::nullopt;
}

bool CatalogConnection::walSwitchedOff() const
{
    return m_state && m_state->walSwitchedOff;
}

} // namespace selvaro
