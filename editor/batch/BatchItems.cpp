// 编辑 → 批量修改所选…, 删除所选 and 工具 → 类型管理… at the window: the
// movies chosen in the list, a backup, one transaction, one undo step, then
// the refresh with the choice and the search kept.
#include "editor/batch/BatchItems.h"

#include "undo/BatchCommand.h"
#include "editor/batch/BatchDialogs.h"
#include "editor/batch/BatchMessages.h"
#include "undo/CatalogCommand.h"
#include "undo/CatalogHistory.h"
#include "editor/CommandMessages.h"
#include "editor/CatalogWindow.h"
#include "toolkit/MessageBox.h"
#include "editor/batch/ListSelection.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"

#include <QAction>
#include <QWidget>

#include <algorithm>

namespace selvaro {

// Parented to the window's widget, so Qt deletes it with the window. The default dialogs tell
// mistakes through the window's message box with an OK button only.
BatchItems::BatchItems(CatalogWindow& window, FlexGrid& list)
    : QObject(&window.Widget()), m_window(window), m_list(list),
      m_dialogs(std::make_unique<WidgetBatchDialogs>([&window](const QString& text) { window.MsgBox(text, MsgStyleOk); }))
{
    setObjectName(QStringLiteral("BatchItems"));
    using Name = MainMenus::Name;
    MainMenus& menus = m_window.Menus();
    connect(menus.AddItem(Name::Edit, QStringLiteral("批量修改所选(&B)…")), &QAction::triggered, this,
            &BatchItems::ChangeSelectedMovies);
    // Delete works in the list only: in a text box it deletes a character.
    QAction* remove = menus.AddItem(Name::Edit, QStringLiteral("删除所选(&D)"), QKeySequence::Delete);
    // Added to the list's own actions so the widget-scoped shortcut has a widget to fire from.
    remove->setShortcutContext(Qt::WidgetShortcut);
    m_list.addAction(remove);
    connect(remove, &QAction::triggered, this, &BatchItems::DeleteSelectedMovies);
    connect(menus.AddItem(Name::Tools, QStringLiteral("类型管理(&Y)…")), &QAction::triggered, this,
            &BatchItems::ManageTypes);
}

BatchItems::~BatchItems() = default;

// Replaces the dialogs, e.g. with test answers; the pointer is dereferenced without a check by
// each item, so it must not be null.
void BatchItems::SetDialogs(std::unique_ptr<BatchDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

// Guards run in order (busy, read-only, catalog open, something selected); each reports and
// returns before anything changes. Then come the dialog, the check, the backup, the change, the
// undo step and the refresh.
void BatchItems::ChangeSelectedMovies()
{
    if (m_window.RefuseWhileBusy(QStringLiteral("批量修改")))
        return;
    if (m_window.ReadOnly()) {
        m_window.ReportFailure(ReadOnlyBatchFailure());
        return;
    }
    if (!m_window.Catalog().isOpen()) {
        m_window.ReportFailure(CatalogNotOpenFailure(CatalogNotOpen, QStringLiteral("批量修改")));
        return;
    }
    const std::vector<ListedMovie> movies = m_window.Selection().Movies();
    if (movies.empty()) {
        m_window.ReportFailure(NothingSelectedFailure());
        return;
    }
    const std::optional<BatchEdit> edit =
        m_dialogs->AskBatchEdit(&m_window.Widget(), m_window.TypeChoices(), qsizetype(movies.size()));
    if (!edit)
        return;
    // Checked before the backup: bad input changes nothing, not even the
    // backups folder.
    if (const Status checked = CheckBatchEdit(*edit); !checked) {
        m_window.ReportFailure(checked.failure());
        return;
    }
    // When the backup does not go ahead, the catalog stays unchanged.
    if (!m_window.BackUpBeforeChange(true))
        return;
    // Taken before the change so the refresh can put the selection and search back once the rows
    // differ.
    const SelectionMemory memory = m_window.Selection().Remember();
    Result<BatchRecord> changed = ChangeMovies(m_window.Catalog(), movies, *edit);
    if (!changed) {
        m_window.ReportFailure(changed.failure());
        return;
    }
    // The undo step reaches the catalog through this lambda at the time it runs, not through a
    // reference held now, so it acts on the catalog the window holds then.
    m_window.History().Record(std::make_unique<BatchCommand>(BatchChangeStepText(qsizetype(movies.size())),
                                                     [window = &m_window] { return &window->Catalog(); },
                                                     std::move(changed).value()));
    m_window.RefreshKeepingSelection(memory);
}

void BatchItems::DeleteSelectedMovies()
{
    if (m_window.RefuseWhileBusy(QStringLiteral("删除所选")))
        return;
    if (m_window.ReadOnly()) {
        m_window.ReportFailure(ReadOnlyBatchFailure());
        return;
    }
    if (!m_window.Catalog().isOpen()) {
        m_window.ReportFailure(CatalogNotOpenFailure(CatalogNotOpen, QStringLiteral("删除")));
        return;
    }
    const std::vector<ListedMovie> movies = m_window.Selection().Movies();
    if (movies.empty()) {
        m_window.ReportFailure(NothingSelectedFailure());
        return;
    }
    // Asked before the backup: a cancel leaves even the backups folder untouched.
    if (m_window.MsgBox(BatchDeleteQuestion(qsizetype(movies.size())), MsgStyleOkCancel) != MsgAnswerOk)
        return;
    if (!m_window.BackUpBeforeChange(true))
        return;
    const SelectionMemory memory = m_window.Selection().Remember();
    Result<RemovedRows> removed = RemoveMovies(m_window.Catalog(), movies);
    if (!removed) {
        m_window.ReportFailure(removed.failure());
        return;
    }
    // The movie and picture files stay where they are: said once for all.
    QStringList movieFiles;
    QStringList pictures;
    const QStringList& columns = removed.value().columns;
    // Finds a column by name without regard to case ("UL" matches "ul"); -1 when absent, and that
    // file list then stays empty.
    const auto columnOf = [&](QLatin1String name) {
        for (qsizetype column = 0; column < columns.size(); ++column)
            if (columns[column].compare(name, Qt::CaseInsensitive) == 0)
                return column;
        return qsizetype(-1);
    };
    const qsizetype ul = columnOf(QLatin1String("ul"));
    const qsizetype page = columnOf(QLatin1String("page"));
    // One file name per removed row, read by the column's position in the removed rows' values.
    for (const StoredRow& row : removed.value().rows) {
        if (ul >= 0)
            movieFiles.append(row.values[std::size_t(ul)].toText());
        if (page >= 0)
            pictures.append(row.values[std::size_t(page)].toText());
    }
    m_window.History().Record(std::make_unique<RemovalCommand>(RemovalStepText(qsizetype(movies.size())),
                                                       [window = &m_window] { return &window->Catalog(); },
                                                       std::move(removed).value()));
    // Told after the undo step is recorded and before the refresh.
    m_window.MsgBox(DeleteFilesReminder(FileListForReminder(movieFiles), FileListForReminder(pictures)), MsgStyleOk);
    m_window.RefreshKeepingSelection(memory);
    m_window.ClearEntryForNew();
}

void BatchItems::ManageTypes()
{
    if (m_window.RefuseWhileBusy(QStringLiteral("管理类型")))
        return;
    if (m_window.ReadOnly()) {
        m_window.ReportFailure(ReadOnlyBatchFailure());
        return;
    }
    if (!m_window.Catalog().isOpen()) {
        m_window.ReportFailure(CatalogNotOpenFailure(CatalogNotOpen, QStringLiteral("修改类型")));
        return;
    }
    // Read before the dialog: the counts fill it and later tell whether the new name is an
    // existing type.
    const Result<std::vector<TypeCount>> counts = CountTypes(m_window.Catalog());
    if (!counts) {
        m_window.ReportFailure(counts.failure());
        return;
    }
    const std::optional<TypeRename> rename = m_dialogs->AskTypeRename(&m_window.Widget(), counts.value());
    if (!rename)
        return;
    // Empty when the type is not in the counts, which keeps a missing type apart from one counted
    // with zero movies.
    const auto countOf = [&](const QString& type) -> std::optional<qsizetype> {
        const auto found = std::find_if(counts.value().begin(), counts.value().end(),
                                        [&](const TypeCount& count) { return count.type == type; });
        return found == counts.value().end() ? std::nullopt : std::optional<qsizetype>(found->movies);
    };
    Status checked = CheckTypeName(rename->to);
    // A valid name equal to the old one is turned into a SameTypeName failure.
    if (checked && rename->to == rename->from)
        checked = Failure{SameTypeName, QStringLiteral("新类型[%1]和原来的类型一样").arg(rename->to)};
    if (!checked) {
        m_window.ReportFailure(checked.failure());
        return;
    }
    // Renaming onto an existing type merges them, so the operator is asked first; the old type's
    // count falls back to 0 when it is not in the counts.
    if (countOf(rename->to)
        && m_window.MsgBox(MergeTypesQuestion(rename->from, countOf(rename->from).value_or(0), rename->to), MsgStyleOkCancel)
               != MsgAnswerOk)
        return;
    // The movies of the type as the list shows them, hidden by a search or not.
    std::vector<ListedMovie> listed;
    const GridModel& model = m_list.Model();
    // Walks the model's source rows, not the filtered view, taking column 0 as the type and
    // columns 1 and 2 as the other two ListedMovie fields, with RowIdOf mapping each source row to
    // its row id.
    for (int row = 0; row < model.SourceRows(); ++row)
        if (model.SourceCell(row, 0) == rename->from)
            listed.push_back(ListedMovie{m_window.Selection().RowIdOf(row), rename->from, model.SourceCell(row, 1),
                                         model.SourceCell(row, 2)});
    // The list of movies is gathered and the merge confirmed before the backup, so a cancel writes
    // no backup.
    if (!m_window.BackUpBeforeChange(true))
        return;
    const SelectionMemory memory = m_window.Selection().Remember();
    Result<BatchRecord> renamed = RenameType(m_window.Catalog(), rename->from, rename->to, listed);
    if (!renamed) {
        m_window.ReportFailure(renamed.failure());
        return;
    }
    // Counted here because the record is moved into the undo step on the next line, after which
    // renamed no longer holds the rows.
    const qsizetype movies = qsizetype(renamed.value().rows.size());
    m_window.History().Record(std::make_unique<BatchCommand>(RenameTypeStepText(rename->from, rename->to),
                                                     [window = &m_window] { return &window->Catalog(); },
                                                     std::move(renamed).value()));
    // The list shows the new type before the report of it.
    m_window.RefreshKeepingSelection(memory);
    m_window.MsgBox(TypeRenamedMessage(movies, rename->from, rename->to), MsgStyleOk);
}

} // namespace selvaro
