#pragma once

#include <QObject>

#include <memory>

namespace selvaro {

class BatchDialogs;
class CatalogWindow;
class FlexGrid;

// 编辑 → 批量修改所选…, 删除所选 and 工具 → 类型管理…: the window's part that
// changes many movies at once. The movies chosen in the list, a backup, one
// transaction, one undo step, then the refresh with the choice and the
// search kept. Its dialogs sit behind a seam that tests answer.
class BatchItems final : public QObject
{
    Q_OBJECT
public:
    // Adds the menu items; Delete acts on `list`'s chosen movies.
    BatchItems(CatalogWindow& window, FlexGrid& list);
    ~BatchItems() override;

    void SetDialogs(std::unique_ptr<BatchDialogs> dialogs);

    void ChangeSelectedMovies();
    void DeleteSelectedMovies();
    void ManageTypes();

private:
    CatalogWindow& m_window;
    FlexGrid& m_list;
    std::unique_ptr<BatchDialogs> m_dialogs;
};

} // namespace selvaro
