// The window's menu items. A capability adds its items here, in
// Form_Server::AddMenuItems, once its function works:
//
//     QAction* item = m_menus->AddItem(MainMenus::Name::File, QStringLiteral("导出 CSV…"));
//     connect(item, &QAction::triggered, this, [this] { ... });
//
// AddItem keeps 退出 and 关于 Selvaro at the end of their menus. A menu
// shows only while it has items. Messages go through
// MsgBox, the message-box seam that tests answer.
#include "editor/AboutText.h"
#include "editor/Form_Server.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "editor/PosterWallPart.h"
#include "editor/scan/ScanNewMovies.h"
#include "editor/TransferItems.h"
#include "editor/batch/BatchItems.h"
#include "editor/batch/ListSelection.h"
#include "editor/pictures/MovieFrameItem.h"
#include "editor/pictures/PictureItems.h"

#include <QAction>

namespace selvaro {

void Form_Server::AddMenuItems()
{
    using Name = MainMenus::Name;

    // 打开目录… : another catalog folder, as a fresh start on it.
    connect(m_menus->AddItem(Name::File, QStringLiteral("打开目录(&O)…"), QKeySequence::Open), &QAction::triggered,
            this, &Form_Server::OpenFolder);
    m_transfers = new TransferItems(*this);

    // 退出 closes the window, as the "退出" button and the close box do.
    connect(m_menus->AddLastItem(Name::File, QStringLiteral("退出(&X)"), QKeySequence::Quit),
            &QAction::triggered, this, &QWidget::close);

    connect(m_menus->AddItem(Name::Tools, QStringLiteral("检查目录(&C)…")), &QAction::triggered, this,
            &Form_Server::OpenCheckWindow);
    AddScanNewMoviesItem(*this);

    connect(m_menus->AddLastItem(Name::Help, QStringLiteral("关于 Selvaro(&A)")), &QAction::triggered, this,
            [this] { MsgBox(AboutText(m_programFolder), MsgStyleOk); });

    // The movies chosen in the list: the batch edits and undo keep them.
    m_selection = new ListSelection(MSFlexGrid1(), *m_search, this);
    AddSafetyNetItems();
    // 查找 after 撤销 and 重做, before what acts on the chosen movies.
    connect(m_menus->AddItem(Name::Edit, QStringLiteral("查找(&F)"), QKeySequence::Find), &QAction::triggered,
            m_search, &MovieSearch::FocusField);
    m_batch = new BatchItems(*this, MSFlexGrid1());
    m_posterWall->AddMenuItems(*m_menus);
    new PictureItems(*this);
    new MovieFrameItem(*this);
}

} // namespace selvaro
