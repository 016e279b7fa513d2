/*
 * Shows the catalog's types with their movie counts in a read-only table where one row at a time
 * can be selected. Picking a row copies its type into the new-name box. The rename button goes
 * through accept, which checks the name and only closes the dialog when it passes. Rename reads
 * the current row and the box text, so a caller reads it after exec returns Accepted. m_types
 * keeps its own copy of the list, so table row i always stands for m_types[i].
 */
#include "editor/batch/TypeManagerDialog.h"

#include "editor/FailureMessage.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace selvaro {

TypeManagerDialog::TypeManagerDialog(const std::vector<TypeCount>& types, std::function<void(const QString&)> tell,
                                     QWidget* parent)
    : QDialog(parent), m_types(types), m_tell(std::move(tell)), m_table(new QTableWidget(int(types.size()), 2, this)),
      m_newName(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("类型管理"));
    auto* listCaption = new QLabel(QStringLiteral("目录中的类型(&L)："), this);
    listCaption->setBuddy(m_table);
    m_table->setHorizontalHeaderLabels({QStringLiteral("类型"), QStringLiteral("电影数")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setTabKeyNavigation(false); // Tab goes on to the new name
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (std::size_t row = 0; row < types.size(); ++row) {
        // An empty type is shown as a placeholder, but m_types keeps the empty text, so Rename's
        // `from` is then the empty string.
        m_table->setItem(int(row), 0, new QTableWidgetItem(types[row].type.isEmpty() ? QStringLiteral("（空）")
                                                                                     : types[row].type));
        auto* count = new QTableWidgetItem(QString::number(types[row].movies));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(int(row), 1, count);
    }
    auto* nameCaption = new QLabel(QStringLiteral("改名为(&N)："), this);
    nameCaption->setBuddy(m_newName);
    m_newName->setPlaceholderText(QStringLiteral("新的类型；写已有的类型时两类合并"));
    // The chosen type's name, ready to be changed.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && std::size_t(row) < m_types.size())
            m_newName->setText(m_types[std::size_t(row)].type);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, this);
    QPushButton* rename = buttons->button(QDialogButtonBox::Ok);
    rename->setText(QStringLiteral("改名"));
    rename->setDefault(true);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listCaption);
    layout->addWidget(m_table);
    layout->addWidget(nameCaption);
    layout->addWidget(m_newName);
    layout->addWidget(buttons);
    // This runs after the connect above, so the first type's name is already in the box when the
    // dialog opens.
    if (!types.empty())
        m_table->setCurrentCell(0, 0);
    resize(380, 420);
}

std::optional<TypeRename> TypeManagerDialog::Rename() const
{
    const int row = m_table->currentRow();
    // With no current row there is nothing to rename, and accept tells the operator so.
    if (row < 0 || std::size_t(row) >= m_types.size())
        return std::nullopt;
    return TypeRename{m_types[std::size_t(row)].type, m_newName->text()};
}

void TypeManagerDialog::accept()
{
    const std::optional<TypeRename> rename = Rename();
    if (!rename) {
        m_tell(QStringLiteral("请先在表中选择要改名的类型"));
        return;
    }
    // The name's own check comes first; the same-name check runs only on a name that passed it.
    // For example, renaming 动作 to 动作 fails with SameTypeName, because the texts compare equal
    // exactly.
    Status checked = CheckTypeName(rename->to);
    if (checked && rename->to == rename->from)
        checked = Failure{SameTypeName, QStringLiteral("新类型[%1]和原来的类型一样").arg(rename->to)};
    if (!checked) {
        m_tell(FailureMessage(checked.failure()));
        // QDialog::accept is not reached, so the dialog stays open with focus back in the box for
        // another try.
        m_newName->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace selvaro
