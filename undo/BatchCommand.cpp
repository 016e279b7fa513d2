/*
 * Undoes and redoes a batch change or a removal of many movies as one rewrite through the step's
 * catalog connection, and builds the texts those steps show. Both commands follow the same path.
 * Revert or Apply picks a direction and a verb, and Rewrite gets the connection from StepCatalog.
 * RewriteBatch or RewriteRemoval then does the writing, and reported turns its answer into a
 * Status. The verb goes into each refusal, so the message says whether undo or redo was refused.
 */
#include "undo/BatchCommand.h"

namespace selvaro {

namespace {

// The outcome of a rewrite as undo reports it.
Status reported(const Result<std::optional<QString>>& rewritten, const QString& verb)
{
    // There are three outcomes. A failed rewrite returns its failure as it is. A value holding a
    // title means a row had changed since, and that title names the movie in the ChangedMeanwhile
    // message. No title means the rewrite went through.
    if (!rewritten)
        return rewritten.failure();
    if (rewritten.value())
        return ChangedMeanwhileFailure(*rewritten.value(), verb);
    return Succeeded();
}

} // namespace

BatchCommand::BatchCommand(const QString& text, CatalogAccess catalog, BatchRecord record)
    : CatalogCommand(text), m_catalog(std::move(catalog)), m_record(std::move(record))
{
}

Status BatchCommand::Revert()
{
    return Rewrite(BatchDirection::Back, QStringLiteral("撤销"));
}

Status BatchCommand::Apply()
{
    return Rewrite(BatchDirection::Forward, QStringLiteral("重做"));
}

Status BatchCommand::Rewrite(BatchDirection direction, const QString& verb)
{
    // When no open catalog is found, the step stops here, before the record is used.
    const Result<CatalogConnection*> catalog = StepCatalog(m_catalog, verb);
    if (!catalog)
        return catalog.failure();
    return reported(RewriteBatch(*catalog.value(), m_record, direction), verb);
}

RemovalCommand::RemovalCommand(const QString& text, CatalogAccess catalog, RemovedRows removed)
    : CatalogCommand(text), m_catalog(std::move(catalog)), m_removed(std::move(removed))
{
}

Status RemovalCommand::Revert()
{
    return Rewrite(BatchDirection::Back, QStringLiteral("撤销"));
}

Status RemovalCommand::Apply()
{
    return Rewrite(BatchDirection::Forward, QStringLiteral("重做"));
}

Status RemovalCommand::Rewrite(BatchDirection direction, const QString& verb)
{
    const Result<CatalogConnection*> catalog = StepCatalog(m_catalog, verb);
    if (!catalog)
        return catalog.failure();
    return reported(RewriteRemoval(*catalog.value(), m_removed, direction), verb);
}

QString BatchChangeStepText(qsizetype movies)
{
    // For example, 12 movies gives 批量修改[12]部.
    return QStringLiteral("批量修改[%1]部").arg(movies);
}

QString RemovalStepText(qsizetype movies)
{
    return QStringLiteral("删除[%1]部").arg(movies);
}

QString RenameTypeStepText(const QString& from, const QString& to)
{
    return QStringLiteral("类型[%1]改为[%2]").arg(from, to);
}

} // namespace selvaro
