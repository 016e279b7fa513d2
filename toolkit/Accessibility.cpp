/*
 * Fills gaps in Qt's accessibility tree through a factory installed on the first call to any of
 * the three public functions. Widgets are marked by dynamic properties, and presentAnew drops an
 * interface Qt has already cached, so the next query reaches the factory. The window's interface
 * lists the window's own children and then its marked corner widgets; a corner's interface names
 * that window as its parent, so the tree is consistent both ways. A marked status label reports
 * its text as its name.
 */
#include "toolkit/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QList>
#include <QVariant>
#include <QWidget>

namespace selvaro {

namespace {

constexpr char CornerMark[] = "selvaroCornerWidget";
constexpr char StatusLineMark[] = "selvaroStatusLine";

QList<QWidget*> cornersOf(const QWidget* window)
{
    QList<QWidget*> corners;
    // findChildren searches the whole subtree; the window check leaves out corners that belong to
    // another top-level widget nested inside.
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->property(CornerMark).toBool() && widget->window() == window)
            corners.append(widget);
    return corners;
}

// Lists the window's own child widgets, then its menu bar's corner widgets.
class WindowInterface final : public QAccessibleWidget
{
public:
    explicit WindowInterface(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    // Searches anew on each call, so corners marked after the interface was made are still
    // counted.
    int childCount() const override { return QAccessibleWidget::childCount() + int(cornersOf(widget()).size()); }

    // With 4 own children and 2 corners, index 5 gives the second corner and index 6 gives
    // nullptr.
    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const QList<QWidget*> corners = cornersOf(widget());
        return index - own < corners.size() ? QAccessible::queryAccessibleInterface(corners[index - own]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int own = QAccessibleWidget::indexOfChild(child);
        if (own >= 0 || child == nullptr)
            return own;
        // Only reached for a child that is not one of the window's own; it is then looked for
        // among the corners, placed after the own children.
        const int corner = int(cornersOf(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
        return corner < 0 ? -1 : QAccessibleWidget::childCount() + corner;
    }
};

// A corner widget's parent is its window, which lists it.
class CornerInterface final : public QAccessibleWidget
{
public:
    explicit CornerInterface(QWidget* corner) : QAccessibleWidget(corner) {}

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget()->window()); }
};

class StatusLineInterface final : public QAccessibleWidget
{
public:
    explicit StatusLineInterface(QLabel* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the label wins over its shown text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        // Not its tooltip, which repeats the line: it would be read twice.
        if (t == QAccessible::Description)
            return widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
};

// The corner mark is tested before the status-line mark, so a widget carrying both becomes a
// corner.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    if (widget->property(CornerMark).toBool())
        return new CornerInterface(widget);
    if (widget->property(StatusLineMark).toBool())
        if (auto* line = qobject_cast<QLabel*>(widget))
            return new StatusLineInterface(line);
    // Reached only by classes that no interface of Qt's claimed on the way
    // up (dialogs and main windows already present themselves as such).
    if (className == QLatin1String("QWidget") && widget->isWindow())
        return new WindowInterface(widget);
    return nullptr;
}

void presentAnew(QWidget& widget)
{
    // A function-local static, so the factory is installed once even if several threads get here
    // together.
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
    // Deleting the cached interface makes the next query build a new one through the factory.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void PresentAsWindow(QWidget& window)
{
    presentAnew(window);
}

void ExposeCornerWidget(QWidget& corner)
{
    corner.setProperty(CornerMark, true);
    presentAnew(corner);
    // The window is presented anew as well, so its interface counts the new corner; a corner that
    // is its own window is skipped.
    if (QWidget* window = corner.window(); window != &corner)
        presentAnew(*window);
}

void MarkStatusLine(QLabel& line)
{
    line.setProperty(StatusLineMark, true);
    presentAnew(line);
}

} // namespace selvaro
