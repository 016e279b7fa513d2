/*
 * Shows the first rows of a file in a read-only table and lets the operator pick a choice that
 * reads them again. Each change of the choice calls the source with the new index and refills the
 * table; the dialog keeps no rows of its own. Import can be pressed only while the last read
 * succeeded, and Choice gives the index that the caller maps back to its value.
 */
#include "editor/transfer/PreviewDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace selvaro {

PreviewDialog::PreviewDialog(QWidget* parent, const QString& title, const QString& choiceLabel,
                             const QStringList& choices, int initial, std::function<Result<PreviewTable>(int)> source)
    : QDialog(parent), m_source(std::move(source)), m_choice(new QComboBox(this)), m_message(new QLabel(this)),
      m_table(new QTableWidget(this)), m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(title);
    resize(760, 420);
    m_choice->addItems(choices);
    m_choice->setCurrentIndex(initial);
    // With a single choice there is nothing to switch, so the box is disabled.
    m_choice->setEnabled(choices.size() > 1);
    m_message->setWordWrap(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false); // Tab goes on to the buttons
    m_table->setAccessibleName(QStringLiteral("文件的前几行"));
    m_message->setObjectName(QStringLiteral("message"));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("导入"));
    m_buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto* choiceRow = new QHBoxLayout;
    auto* caption = new QLabel(choiceLabel, this);
    caption->setBuddy(m_choice);
    choiceRow->addWidget(caption);
    choiceRow->addWidget(m_choice, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choiceRow);
    layout->addWidget(m_message);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_buttons);

    // The signal is connected after the initial index is set, so the explicit Reload below is the
    // only first read.
    connect(m_choice, &QComboBox::currentIndexChanged, this, &PreviewDialog::Reload);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Reload();
}

int PreviewDialog::Choice() const
{
    return m_choice->currentIndex();
}

void PreviewDialog::Reload()
{
    const Result<PreviewTable> preview = m_source(m_choice->currentIndex());
    m_table->clear();
    // A failed read disables Import, so the dialog can be accepted only with a preview that was
    // read.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(preview.ok());
    if (!preview) {
        m_message->setText(QStringLiteral("错误号：%1，描述：%2").arg(preview.failure().number).arg(preview.failure().description));
        m_table->setRowCount(0);
        m_table->setColumnCount(0);
        return;
    }
    // The count is the number of rows the source returned.
    m_message->setText(QStringLiteral("前 %1 行如下。文字显示不对时，请换一种编码。").arg(preview.value().rows.size()));
    m_table->setColumnCount(int(preview.value().columns.size()));
    m_table->setHorizontalHeaderLabels(preview.value().columns);
    m_table->setRowCount(int(preview.value().rows.size()));
    for (int row = 0; row < int(preview.value().rows.size()); ++row) {
        const QStringList& texts = preview.value().rows[std::size_t(row)];
        // Each cell shows at most 200 characters of its text.
        for (int column = 0; column < texts.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(texts[column].left(200)));
    }
}

} // namespace selvaro
