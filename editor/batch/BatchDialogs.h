#pragma once

#include "catalog/MovieBatch.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace selvaro {

// A type to rename, and its new name (an existing type's name merges them).
struct TypeRename
{
    QString from;
    QString to;
};

// The dialogs of batch changes, behind a seam that tests answer.
class BatchDialogs
{
public:
    virtual ~BatchDialogs() = default;

    // 编辑 → 批量修改所选…: the fields to change for `movies` movies, or none
    // when cancelled. `types` fill the type box.
    virtual std::optional<BatchEdit> AskBatchEdit(QWidget* parent, const QStringList& types, qsizetype movies) = 0;
    // 工具 → 类型管理…: the type to rename and its new name, or none when
    // closed.
    virtual std::optional<TypeRename> AskTypeRename(QWidget* parent, const std::vector<TypeCount>& types) = 0;
};

// The real dialogs. What the operator typed wrong is told through `tell`
// (the window's message box) and the dialog stays open with the typing.
class WidgetBatchDialogs final : public BatchDialogs
{
public:
    explicit WidgetBatchDialogs(std::function<void(const QString&)> tell) : m_tell(std::move(tell)) {}

    std::optional<BatchEdit> AskBatchEdit(QWidget* parent, const QStringList& types, qsizetype movies) override;
    std::optional<TypeRename> AskTypeRename(QWidget* parent, const std::vector<TypeCount>& types) override;

private:
    std::function<void(const QString&)> m_tell;
};

} // namespace selvaro
