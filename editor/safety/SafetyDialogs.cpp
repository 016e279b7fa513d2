/*
 * Builds the two real modal dialogs, each on the stack with its widgets as children, so that
 * everything goes when the method returns. ChooseBackup lists every backup at once and refreshes a
 * row each time BackupList emits Checked. It makes selectable only the backups whose check found
 * movies, and makes the newest such one current. AskPathMove gathers the old and new folders, the
 * columns to change and whether to limit the move to the search. Both return nullopt when
 * cancelled.
 */
#include "editor/safety/SafetyDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvaro {

std::optional<ListedBackup> WidgetSafetyDialogs::ChooseBackup(QWidget* parent, BackupList& backups)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("恢复备份"));
    auto* layout = new QVBoxLayout(&dialog);
    // Whether the catalog there is backed up first depends on it; the
    // question after the choice says so.
    auto* caption = new QLabel(QStringLiteral("选择要恢复的备份："), &dialog);
    layout->addWidget(caption);
    auto* list = new QListWidget(&dialog);
    caption->setBuddy(list);
    // A list takes its name from this, not from its caption.
    list->setAccessibleName(QStringLiteral("要恢复的备份"));
    list->setAccessibleDescription(QStringLiteral("从新到旧；检查完以后才能选，不能读取的备份列出但不能选"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("恢复"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Restore is enabled only while a row is current and its item is selected.
    const auto updateOk = [&] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(list->currentRow() >= 0 && list->currentItem()->isSelected());
    };
    // A backup is offered once its check found it whole; until then, and
    // when it cannot be read, it is shown but cannot be chosen.
    const auto show = [&](int row) {
        // Called for every row once at the start, then again for each row as its check arrives.
        const ListedBackup& backup = backups.Backups()[std::size_t(row)];
        QListWidgetItem* item = list->item(row);
        item->setText(BackupLine(backup));
        const Qt::ItemFlags offered = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        // The selectable and enabled flags are added while movies is set and removed otherwise.
        item->setFlags(backup.movies ? item->flags() | offered : item->flags() & ~offered);
        // The newest whole one, ready to be restored, unless one is chosen.
        if (backup.movies && list->currentRow() < 0) {
            // Rows run newest first. For example, if row 2 is found whole while rows 0 and 1 are
            // not, and nothing is current yet, row 2 becomes current; a whole row found later does
            // not move a current choice.
            bool newerWhole = false;
            for (int newer = 0; newer < row; ++newer)
                newerWhole = newerWhole || backups.Backups()[std::size_t(newer)].movies;
            if (!newerWhole)
                list->setCurrentRow(row);
        }
        updateOk();
    };
    // One empty item per backup comes first, so show can address each row by its index.
    for (std::size_t row = 0; row < backups.Backups().size(); ++row)
        new QListWidgetItem(list);
    for (int row = 0; row < list->count(); ++row)
        show(row);
    // The dialog is the connection's context, so refreshes stop when it is destroyed.
    QObject::connect(&backups, &BackupList::Checked, &dialog, show);
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(list, &QListWidget::itemSelectionChanged, &dialog, updateOk);
    updateOk();
    dialog.resize(420, 360);
    // A cancel, or an accept with no current row, returns none.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return std::nullopt;
    const ListedBackup& chosen = backups.Backups()[std::size_t(list->currentRow())];
    // The chosen backup must have movies; otherwise none is returned even though the dialog was
    // accepted.
    if (!chosen.movies)
        return std::nullopt;
    return chosen;
}

std::optional<PathMoveRequest> WidgetSafetyDialogs::AskPathMove(QWidget* parent, const QString& suggested,
                                                                std::optional<int> shownBySearch)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("批量修改路径"));
    auto* form = new QFormLayout(&dialog);
    auto* oldFolder = new QLineEdit(suggested, &dialog);
    auto* newFolder = new QLineEdit(&dialog);
    newFolder->setPlaceholderText(QStringLiteral("例如 \\\\newsrv\\media\\movies"));
    auto* columns = new QComboBox(&dialog);
    columns->addItem(QStringLiteral("电影文件与图片"));
    columns->addItem(QStringLiteral("只改电影文件"));
    columns->addItem(QStringLiteral("只改图片"));
    // The label carries the count while a search filters the list; without a search, the box is
    // disabled and unchecked.
    auto* onlyListed = new QCheckBox(shownBySearch ? QStringLiteral("只改查找显示的[%1]部电影").arg(*shownBySearch)
                                                   : QStringLiteral("只改查找显示的电影（没有查找）"),
                                     &dialog);
    onlyListed->setEnabled(shownBySearch.has_value());
    onlyListed->setChecked(shownBySearch.has_value());
    form->addRow(QStringLiteral("原文件夹："), oldFolder);
    form->addRow(QStringLiteral("新文件夹："), newFolder);
    form->addRow(QStringLiteral("修改："), columns);
    form->addRow(QString(), onlyListed);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("预览…"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(520, dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // This order must match the order in which the combo items were added.
    const MovedColumns chosen[] = {MovedColumns::Both, MovedColumns::MovieFiles, MovedColumns::Pictures};
    // onlyListed is true only when the box is both enabled and checked.
    return PathMoveRequest{oldFolder->text(), newFolder->text(), chosen[columns->currentIndex()],
                           onlyListed->isEnabled() && onlyListed->isChecked()};
}

} // namespace selvaro
