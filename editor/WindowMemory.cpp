#include "editor/WindowMemory.h"

#include "toolkit/FlexGrid.h"

#include <QSettings>
#include <QVariant>
#include <QWidget>

namespace selvaro::WindowMemory {

namespace {

QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Selvaro"), QStringLiteral("selvaro"));
}

const QString GeometryKey = QStringLiteral("window/geometry");
const QString ColumnsKey = QStringLiteral("window/columnWidths");

} // namespace

bool Restore(QWidget& window, FlexGrid& list)
{
    const QSettings settings = userSettings();
    const QList<QVariant> stored = settings.value(ColumnsKey).toList();
    QList<int> widths;
    for (const QVariant& width : stored)
        widths.append(qBound(0, width.toInt(), 4000));
    if (!widths.isEmpty())
        list.SetColumnWidths(widths);
    // restoreGeometry keeps the window on a screen that is there now and no
    // smaller than its minimum.
    return window.restoreGeometry(settings.value(GeometryKey).toByteArray());
}

void Remember(const QWidget& window, const FlexGrid& list)
{
    QSettings settings = userSettings();
    settings.setValue(GeometryKey, window.saveGeometry());
    // Only widths the operator chose: those that follow the texts (and a
    // grown window's stretched title) are made again at the next start.
    const QList<int> chosen = list.ChosenColumnWidths();
    if (chosen.isEmpty()) {
        settings.remove(ColumnsKey);
        return;
    }
    QList<QVariant> widths;
    for (const int width : chosen)
        widths.append(width);
    settings.setValue(ColumnsKey, widths);
}

} // namespace selvaro::WindowMemory
