// The editor's side of the catalog check: the window it opens from 工具 →
// 检查目录…, and the movie it shows when the operator double-clicks a result.
#include "CheckSource.h"
#include "CheckWindow.h"
#include "Form_Server.h"
#include "toolkit/FlexGrid.h"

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
        connect(m_checkWindow, &CheckWindow::MovieChosen, this, [this](const MovieRecord& movie, int occurrence) {
            if (!SelectListedMovie(movie, occurrence))
                MsgBox(QStringLiteral("列表中没有这部电影：%1。目录可能已经改变，请刷新后再试。").arg(movie.name), MsgStyleOk);
        });
        m_checkWindow->Start();
    }
    m_checkWindow->show();
    m_checkWindow->raise();
    m_checkWindow->activateWindow();
}

CheckWindow* Form_Server::CatalogCheckWindow() const
{
    return m_checkWindow.data();
}

bool Form_Server::SelectListedMovie(const MovieRecord& movie, int occurrence)
{
    FlexGrid& grid = MSFlexGrid1();
    for (int row = 1; row < grid.Rows(); ++row) {
        const Result<QString> type = grid.TextMatrix(row, 0);
        const Result<QString> title = grid.TextMatrix(row, 1);
        const Result<QString> date = grid.TextMatrix(row, 2);
        if (!type || !title || !date || type.value() != movie.type || title.value() != movie.name
            || date.value() != movie.date)
            continue;
        if (occurrence-- > 0)
            continue;
        // SetCurrentCell scrolls to the row; the change loads the movie.
        Check(grid.SetCurrentCell(row, 1));
        activateWindow();
        raise();
        return true;
    }
    return false;
}

} // namespace selvaro
