/*
 * Each method builds its modal dialog with the window's tell callback, runs it, and returns its
 * answer only when the dialog was accepted; any other close gives none.
 */
#include "editor/batch/BatchDialogs.h"

#include "editor/batch/BatchEditDialog.h"
#include "editor/batch/TypeManagerDialog.h"

namespace selvaro {

std::optional<BatchEdit> WidgetBatchDialogs::AskBatchEdit(QWidget* parent, const QStringList& types, qsizetype movies)
{
    BatchEditDialog dialog(types, movies, m_tell, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Edit();
}

std::optional<TypeRename> WidgetBatchDialogs::AskTypeRename(QWidget* parent, const std::vector<TypeCount>& types)
{
    TypeManagerDialog dialog(types, m_tell, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Rename();
}

} // namespace selvaro
