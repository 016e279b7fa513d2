// 工具 → 批量修改路径… at the window: ask, preview, back up, move in one
// transaction, record one undo step, offer the folder settings too.
#include "pathmove/BulkMove.h"
#include "undo/BulkMoveCommand.h"
#include "undo/CatalogHistory.h"
#include "editor/Form_Server.h"
#include "editor/MovieSearch.h"
#include "editor/safety/SafetyMessages.h"
#include "settings/Settings.h"
#include "editor/serverset.h"
#include "toolkit/TextLine.h"

#include <QLabel>

namespace selvaro {

// Refuses to run when busy or when no catalog is open. Otherwise it asks for the move, plans it,
// previews it, confirms, backs up, writes the rows forward, records one undo step, offers each
// folder setting that lay in the old folder, and restarts through serverset::StartUp.
void Form_Server::MovePathsInBulk()
{
    if (RefuseWhileBusy(QStringLiteral("批量修改路径")))
        return;
    if (!m_state.CatalogConnection.isOpen()) {
        ReportFailure(CatalogNotOpenFailure(CatalogNotOpen));
        return;
    }
    // A negative count means no search filters the list; nullopt then disables the "only listed"
    // checkbox.
    const int shown = m_search->ShownCount();
    const std::optional<PathMoveRequest> request = m_safetyDialogs->AskPathMove(
        this, Text1(2).Text(), shown >= 0 ? std::optional<int>(shown) : std::nullopt);
    if (!request)
        return;
    // The two folders are checked before any catalog read; a bad pair is reported and nothing is
    // planned.
    const Result<FolderMove> move = FolderMove::Make(request->oldFolder, request->newFolder);
    if (!move) {
        ReportFailure(move.failure());
        return;
    }
    // The movies the search shows (all of them when nothing is searched).
    std::optional<QSet<qint64>> onlyRows;
    // When ShownRowIds gives nothing, onlyRows stays empty and the plan covers every movie.
    if (request->onlyListed)
        if (const std::optional<std::vector<qint64>> rowIds = m_search->ShownRowIds())
            onlyRows = QSet<qint64>(rowIds->begin(), rowIds->end());
    const Result<BulkMovePlan> plan =
        PlanBulkMove(m_state.CatalogConnection, move.value(), request->columns, onlyRows);
    if (!plan) {
        ReportFailure(plan.failure());
        return;
    }
    // A plan with no rows only shows its preview; nothing is backed up or written.
    if (plan.value().rows.empty()) {
        MsgBox(PreviewText(plan.value().preview), MsgStyleOk);
        return;
    }
    if (MsgBox(MoveQuestion(plan.value().preview, onlyRows.has_value()), MsgStyleOkCancel) != MsgAnswerOk)
        return;
    // The backup precedes the write; if it fails or is declined, the catalog is untouched.
    if (!BackUpBeforeChange(true))
        return;
    if (Status written = WriteBulkMove(m_state.CatalogConnection, plan.value().rows, MoveDirection::Forward);
        !written) {
        ReportFailure(written.failure());
        return;
    }
    // The undo step holds the planned rows and reaches the connection through the window when it
    // runs.
    m_history->Record(std::make_unique<BulkMoveCommand>(
        QStringLiteral("批量修改路径"), [this] { return &m_state.CatalogConnection; }, plan.value().rows));

    // The folder settings that pointed into the old folder, each offered.
    const QString section = QString::fromUtf8(SettingsSection);
    // MovePath yields a path only for a setting inside the old folder; any other setting, a
    // declined question or a failed write leaves the setting as it was.
    const auto offer = [&](const char* key, int box) {
        const std::optional<QString> moved = move.value().MovePath(Text1(box).Text());
        if (!moved || MsgBox(SettingMoveQuestion(Label1(box).text(), Text1(box).Text(), *moved), MsgStyleOkCancel)
                          != MsgAnswerOk)
            return;
        if (Status written = WriteSetting(m_state.SettingsPath, section, QString::fromUtf8(key), *moved); !written)
            ReportFailure(written.failure());
    };
    // With Both selected, both settings are offered; otherwise only the folder matching the moved
    // column is offered.
    if (request->columns != MovedColumns::MovieFiles)
        offer(PictureFolderKey, 1);
    if (request->columns != MovedColumns::Pictures)
        offer(MovieFolderKey, 2);

    MsgBox(MovedText(plan.value().preview), MsgStyleOk);
    // Startup runs again so that the settings just written take effect.
    Check(serverset::StartUp(*this));
}

} // namespace selvaro
