// 编辑 → 批量修改所选…, 删除所选 and 工具 → 类型管理… at the window: the
// movies chosen in the list, a backup, one transaction, one undo step, then
// the refresh with the choice and the search kept.
#include "undo/BatchCommand.h"
#include "editor/batch/BatchDialogs.h"
#include "editor/batch/BatchMessages.h"
#include "undo/CatalogCommand.h"
#include "undo/CatalogHistory.h"
#include "editor/CommandMessages.h"
#include "editor/Form_Server.h"
#include "editor/batch/ListSelection.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "editor/serverset.h"
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"

#include <QAction>

#include <algorithm>

namespace selvaro {

void Form_Server::AddBatchItems()
{
    using Name = MainMenus::Name;
    m_selection = new ListSelection(MSFlexGrid1(), *m_search, this);
    m_batchDialogs = std::make_unique<WidgetBatchDialogs>([this](const QString& text) { MsgBox(text, MsgStyleOk); });

    connect(m_menus->AddItem(Name::Edit, QStringLiteral("批量修改所选(&B)…")), &QAction::triggered, this,
            &Form_Server::ChangeSelectedMovies);
    // Delete works in the list only: in a text box it deletes a character.
    QAction* remove = m_menus->AddItem(Name::Edit, QStringLiteral("删除所选(&D)"), QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    MSFlexGrid1().addAction(remove);
    connect(remove, &QAction::triggered, this, &Form_Server::DeleteSelectedMovies);
    connect(m_menus->AddItem(Name::Tools, QStringLiteral("类型管理(&Y)…")), &QAction::triggered, this,
            &Form_Server::ManageTypes);
}

void Form_Server::SetBatchDialogs(std::unique_ptr<BatchDialogs> dialogs)
{
    m_batchDialogs = std::move(dialogs);
}

void Form_Server::RefreshKeepingSelection(const SelectionMemory& memory)
{
    if (!Check(serverset::StartUp(*this)))
        return;
    m_selection->Restore(memory);
}

void Form_Server::ChangeSelectedMovies()
{
    if (m_readOnly) {
        ReportFailure(ReadOnlyBatchFailure());
        return;
    }
    if (!m_state.CatalogConnection.isOpen()) {
        ReportFailure(CatalogNotOpenFailure(CatalogNotOpen, QStringLiteral("批量修改")));
        return;
    }
    const std::vector<ListedMovie> movies = m_selection->Movies();
    if (movies.empty()) {
        ReportFailure(NothingSelectedFailure());
        return;
    }
    QStringList types;
    for (int index = 0; index < Combo1().ListCount(); ++index)
        types.append(Combo1().itemText(index));
    const std::optional<BatchEdit> edit = m_batchDialogs->AskBatchEdit(this, types, qsizetype(movies.size()));
    if (!edit)
        return;
    // Checked before the backup: bad input changes nothing, not even the
    // backups folder.
    if (const Status checked = CheckBatchEdit(*edit); !checked) {
        ReportFailure(checked.failure());
        return;
    }
    if (!BackUpBeforeChange(true))
        return;
    const SelectionMemory memory = m_selection->Remember();
    Result<BatchRecord> changed = ChangeMovies(m_state.CatalogConnection, movies, *edit);
    if (!changed) {
        ReportFailure(changed.failure());
        return;
    }
    m_history->Record(std::make_unique<BatchCommand>(BatchChangeStepText(qsizetype(movies.size())),
                                                     [this] { return &m_state.CatalogConnection; },
                                                     std::move(changed).value()));
    RefreshKeepingSelection(memory);
}

void Form_Server::DeleteSelectedMovies()
{
    if (m_readOnly) {
        ReportFailure(ReadOnlyBatchFailure());
        return;
    }
    if (!m_state.CatalogConnection.isOpen()) {
        ReportFailure(CatalogNotOpenFailure(CatalogNotOpen, QStringLiteral("删除")));
        return;
    }
    const std::vector<ListedMovie> movies = m_selection->Movies();
    if (movies.empty()) {
        ReportFailure(NothingSelectedFailure());
        return;
    }
    if (MsgBox(BatchDeleteQuestion(qsizetype(movies.size())), MsgStyleOkCancel) != MsgAnswerOk)
        return;
    if (!BackUpBeforeChange(true))
        return;
    const SelectionMemory memory = m_selection->Remember();
    Result<RemovedRows> removed = RemoveMovies(m_state.CatalogConnection, movies);
    if (!removed) {
        ReportFailure(removed.failure());
        return;
    }
    // The movie and picture files stay where they are: said once for all.
    QStringList movieFiles;
    QStringList pictures;
    const QStringList& columns = removed.value().columns;
    const auto columnOf = [&](QLatin1String name) {
        for (qsizetype column = 0; column < columns.size(); ++column)
            if (columns[column].compare(name, Qt::CaseInsensitive) == 0)
                return column;
        return qsizetype(-1);
    };
    const qsizetype ul = columnOf(QLatin1String("ul"));
    const qsizetype page = columnOf(QLatin1String("page"));
    for (const StoredRow& row : removed.value().rows) {
        if (ul >= 0)
            movieFiles.append(row.values[std::size_t(ul)].toText());
        if (page >= 0)
            pictures.append(row.values[std::size_t(page)].toText());
    }
    m_history->Record(std::make_unique<RemovalCommand>(RemovalStepText(qsizetype(movies.size())),
                                                       [this] { return &m_state.CatalogConnection; },
                                                       std::move(removed).value()));
    MsgBox(DeleteFilesReminder(FileListForReminder(movieFiles), FileListForReminder(pictures)), MsgStyleOk);
    RefreshKeepingSelection(memory);
    Check(serverset::ClearEntry(*this));
    m_state.AddMode = true;
}

void Form_Server::ManageTypes()
{
    if (m_readOnly) {
        ReportFailure(ReadOnlyBatchFailure());
        return;
    }
    if (!m_state.CatalogConnection.isOpen()) {
        ReportFailure(CatalogNotOpenFailure(CatalogNotOpen, QStringLiteral("修改类型")));
        return;
    }
    const Result<std::vector<TypeCount>> counts = CountTypes(m_state.CatalogConnection);
    if (!counts) {
        ReportFailure(counts.failure());
        return;
    }
    const std::optional<TypeRename> rename = m_batchDialogs->AskTypeRename(this, counts.value());
    if (!rename)
        return;
    const auto countOf = [&](const QString& type) -> std::optional<qsizetype> {
        const auto found = std::find_if(counts.value().begin(), counts.value().end(),
                                        [&](const TypeCount& count) { return count.type == type; });
        return found == counts.value().end() ? std::nullopt : std::optional<qsizetype>(found->movies);
    };
    Status checked = CheckTypeName(rename->to);
    if (checked && rename->to == rename->from)
        checked = Failure{SameTypeName, QStringLiteral("新类型[%1]和原来的类型一样").arg(rename->to)};
    if (!checked) {
        ReportFailure(checked.failure());
        return;
    }
    if (countOf(rename->to)
        && MsgBox(MergeTypesQuestion(rename->from, countOf(rename->from).value_or(0), rename->to), MsgStyleOkCancel)
               != MsgAnswerOk)
        return;
    // The movies of the type as the list shows them, hidden by a search or not.
    std::vector<ListedMovie> listed;
    const GridModel& model = MSFlexGrid1().Model();
    for (int row = 0; row < model.SourceRows(); ++row)
        if (model.SourceCell(row, 0) == rename->from)
            listed.push_back(ListedMovie{m_selection->RowIdOf(row), rename->from, model.SourceCell(row, 1),
                                         model.SourceCell(row, 2)});
    if (!BackUpBeforeChange(true))
        return;
    const SelectionMemory memory = m_selection->Remember();
    Result<BatchRecord> renamed = RenameType(m_state.CatalogConnection, rename->from, rename->to, listed);
    if (!renamed) {
        ReportFailure(renamed.failure());
        return;
    }
    const qsizetype movies = qsizetype(renamed.value().rows.size());
    m_history->Record(std::make_unique<BatchCommand>(RenameTypeStepText(rename->from, rename->to),
                                                     [this] { return &m_state.CatalogConnection; },
                                                     std::move(renamed).value()));
    // The list shows the new type before the report of it.
    RefreshKeepingSelection(memory);
    MsgBox(TypeRenamedMessage(movies, rename->from, rename->to), MsgStyleOk);
}

} // namespace selvaro
