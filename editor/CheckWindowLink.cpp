// The editor's side of the catalog check: the window it opens from 工具 →
// 检查目录…, and the movie it shows when the operator double-clicks a result
// (clearing the search when it hides that movie).
#include "check/CheckSource.h"
#include "check/window/CheckWindow.h"
#include "editor/Form_Server.h"
#include "scan/MovieName.h"
#include "check/MoviePaths.h"
#include "editor/MovieSearch.h"
#include "editor/scan/ScanNewMovies.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"
#include "toolkit/TextLine.h"

#include <QFileInfo>

namespace selvaro {

void Form_Server::OpenCheckWindow()
{
    if (!m_checkWindow) {
        CheckOptions options;
        options.mountTable = m_mountTable;
        const QString folder = m_programFolder;
        // The check reads the catalog through a connection of its own, on its
        // own thread, so the window's connection stays the window's.
        auto source = [folder] { return LoadCheckInput(folder); };
        m_checkWindow = new CheckWindow(source, options, [this](const Failure& failure) { ReportFailure(failure); },
                                        {}, this);
        m_checkWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_checkWindow, &CheckWindow::MovieChosen, this, [this](qint64 rowid, const QString& title) {
            if (!SelectListedMovie(rowid))
                MsgBox(QStringLiteral("列表中没有这部电影：%1。目录可能已经改变，请刷新后再试。").arg(title), MsgStyleOk);
        });
        // A movie file that no movie names is a new movie: offer to scan its folder.
        m_checkWindow->OfferFolderScan([](const QString& stored) { return HasMovieExtension(stored); });
        connect(m_checkWindow, &CheckWindow::FolderScanChosen, this, &Form_Server::ScanFolderOf);
        // What a scan added is no longer stray: the findings are made anew.
        if (auto* scan = findChild<ScanNewMovies*>())
            connect(scan, &ScanNewMovies::Added, m_checkWindow, [check = m_checkWindow] {
                if (!check->IsRunning())
                    check->Start();
            });
        m_checkWindow->Start();
    }
    m_checkWindow->show();
    m_checkWindow->raise();
    m_checkWindow->activateWindow();
}

void Form_Server::ScanFolderOf(const QString& storedFile)
{
    if (RefuseWhileBusy(QStringLiteral("扫描")))
        return;
    const PathLocator locator(PathResolver(m_mountTable), Text1(2).Text(), Text1(1).Text());
    const QString local = locator.Locate(storedFile).LocalPath();
    if (local.isEmpty()) {
        MsgBox(QStringLiteral("本机找不到 %1 所在的文件夹，不能扫描；请检查共享是否已挂载。").arg(storedFile), MsgStyleOk);
        return;
    }
    auto* scan = findChild<ScanNewMovies*>();
    if (!scan)
        return;
    activateWindow();
    raise();
    scan->Start({QFileInfo(local).absolutePath()});
}

CheckWindow* Form_Server::CatalogCheckWindow() const
{
    return m_checkWindow.data();
}

bool Form_Server::SelectListedMovie(qint64 rowid)
{
    FlexGrid& grid = MSFlexGrid1();
    const GridModel& list = grid.Model();
    const int source = list.SourceRowWithData(rowid);
    if (source < 0)
        return false;
    if (list.DataRowOf(source) < 0)
        m_search->Clear(); // the search hides it
    const int shown = list.DataRowOf(source);
    if (shown < 0)
        return false;
    // SetCurrentCell scrolls to the row; the change loads the movie.
    Check(grid.SetCurrentCell(shown + 1, 1));
    activateWindow();
    raise();
    return true;
}

} // namespace selvaro
