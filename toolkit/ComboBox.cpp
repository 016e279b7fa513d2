#include "toolkit/ComboBox.h"

#include "toolkit/ToolkitErrors.h"

#include <QLineEdit>

#include <limits>

namespace selvaro {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text stays typed: no item is added on Enter, and no item's text is
    // completed into the field behind the operator's back.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // Any length the catalog holds: the edit field would cut at 32,767.
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
}

Status ComboBox::SetListIndex(int index)
{
    if (index < -1 || index >= count())
        return Failure{ToolkitError::InvalidPropertyValue,
                       QStringLiteral("无效的属性值：列表中没有第 %1 项").arg(index)};
    setCurrentIndex(index);
    if (index >= 0)
        setEditText(itemText(index));
    return Succeeded();
}

Status ComboBox::RemoveItem(int index)
{
    if (index < 0 || index >= count())
        return Failure{ToolkitError::InvalidCall,
                       QStringLiteral("无效的过程调用或参数：列表中没有第 %1 项").arg(index)};
    removeItem(index);
    return Succeeded();
}

} // namespace selvaro
