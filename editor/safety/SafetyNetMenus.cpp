// The safety net's menu items: 文件 → 恢复备份…, 编辑 → 撤销 / 重做.
#include "undo/CatalogHistory.h"
#include "editor/Form_Server.h"
#include "editor/MainMenus.h"

#include <QAction>

namespace selvaro {

void Form_Server::AddSafetyNetItems()
{
    using Name = MainMenus::Name;
    connect(m_menus->AddItem(Name::File, QStringLiteral("恢复备份(&R)…")), &QAction::triggered, this,
            &Form_Server::RestoreFromBackup);

    // Undo and redo name the step they take; with none to take they are
    // disabled, as the desktop's own are.
    QAction* undo = m_menus->AddItem(Name::Edit, QStringLiteral("撤销(&U)"), QKeySequence::Undo);
    QAction* redo = m_menus->AddItem(Name::Edit, QStringLiteral("重做(&R)"), QKeySequence::Redo);
    connect(m_menus->AddItem(Name::Tools, QStringLiteral("批量修改路径(&M)…")), &QAction::triggered, this,
            &Form_Server::MovePathsInBulk);
    connect(undo, &QAction::triggered, this, &Form_Server::UndoChange);
    connect(redo, &QAction::triggered, this, &Form_Server::RedoChange);
    const auto update = [this, undo, redo] {
        const CatalogHistory& history = *m_history;
        undo->setEnabled(history.CanUndo());
        redo->setEnabled(history.CanRedo());
        undo->setText(history.CanUndo() ? QStringLiteral("撤销 %1(&U)").arg(history.UndoText())
                                        : QStringLiteral("撤销(&U)"));
        redo->setText(history.CanRedo() ? QStringLiteral("重做 %1(&R)").arg(history.RedoText())
                                        : QStringLiteral("重做(&R)"));
    };
    connect(&m_history->Stack(), &QUndoStack::indexChanged, this, update);
    connect(&m_history->Stack(), &QUndoStack::cleanChanged, this, update);
    update();
}

} // namespace selvaro
