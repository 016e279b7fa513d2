#include "editor/MainMenus.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

namespace selvaro {

namespace {

std::size_t slotOf(MainMenus::Name name)
{
    return static_cast<std::size_t>(name);
}

// A menu's title is shown only while the menu holds an item other than a
// separator.
void showWhenFilled(QMenu& menu)
{
    bool filled = false;
    for (const QAction* action : menu.actions())
        filled = filled || !action->isSeparator();
    menu.menuAction()->setVisible(filled);
}

} // namespace

MainMenus::MainMenus(QWidget* window) : QObject(window), m_bar(new QMenuBar(window))
{
    // The bar stays in the window, where the search field sits at its end,
    // even on desktops that offer a global menu.
    m_bar->setNativeMenuBar(false);
    const QString titles[] = {QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("视图(&V)"),
                              QStringLiteral("工具(&T)"),
                              QStringLiteral("帮助(&H)")};
    for (std::size_t slot = 0; slot < m_menus.size(); ++slot) {
        m_menus[slot] = m_bar->addMenu(titles[slot]);
        m_menus[slot]->installEventFilter(this);
        showWhenFilled(*m_menus[slot]);
    }
}

QMenu& MainMenus::Menu(Name name) const
{
    return *m_menus[slotOf(name)];
}

QAction* MainMenus::AddItem(Name name, const QString& text, const QKeySequence& shortcut)
{
    QMenu& menu = Menu(name);
    auto* action = new QAction(text, &menu);
    action->setShortcut(shortcut);
    QAction* before = m_lastSeparators[slotOf(name)];
    if (before == nullptr)
        before = m_lastItems[slotOf(name)];
    if (before != nullptr && before == m_lastItems[slotOf(name)]) {
        // The first item above the last one: a separator now sets them apart.
        m_lastSeparators[slotOf(name)] = menu.insertSeparator(before);
        before = m_lastSeparators[slotOf(name)];
    }
    menu.insertAction(before, action);
    return action;
}

QAction* MainMenus::AddLastItem(Name name, const QString& text, const QKeySequence& shortcut)
{
    QMenu& menu = Menu(name);
    Q_ASSERT(m_lastItems[slotOf(name)] == nullptr);
    if (!menu.actions().isEmpty())
        m_lastSeparators[slotOf(name)] = menu.addSeparator();
    auto* action = new QAction(text, &menu);
    action->setShortcut(shortcut);
    menu.addAction(action);
    m_lastItems[slotOf(name)] = action;
    return action;
}

bool MainMenus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved ||
        event->type() == QEvent::ActionChanged)
        if (auto* menu = qobject_cast<QMenu*>(watched))
            showWhenFilled(*menu);
    return QObject::eventFilter(watched, event);
}

} // namespace selvaro
