#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <array>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace selvaro {

// The window's menu bar: 文件, 编辑, 视图, 工具 and 帮助, in that order. A menu is
// shown only while it holds at least one item, so a capability that is not
// there leaves no empty or greyed-out entry behind.
//
// Each menu may end with an item of its own that stays last (文件 → 退出,
// 编辑 → 查找, 帮助 → 关于 Selvaro); AddItem puts new items above it, in the
// order they are added, so every capability adds its items with one call.
class MainMenus final : public QObject
{
    Q_OBJECT
public:
    enum class Name { File, Edit, View, Tools, Help };

    // The bar becomes a child of `window`, which shows it through its layout.
    explicit MainMenus(QWidget* window);

    QMenuBar& Bar() const { return *m_bar; }
    QMenu& Menu(Name name) const;

    // Adds an item above the menu's last item (if it has one), returns it
    // for the caller to connect its `triggered` signal.
    QAction* AddItem(Name name, const QString& text, const QKeySequence& shortcut = {});
    // Adds the item that stays at the end of the menu, below a separator
    // when other items come before it.
    QAction* AddLastItem(Name name, const QString& text, const QKeySequence& shortcut = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar* m_bar;
    std::array<QMenu*, 5> m_menus{};
    std::array<QAction*, 5> m_lastItems{};
    std::array<QAction*, 5> m_lastSeparators{};
};

} // namespace selvaro
