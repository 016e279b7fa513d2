/*
 * Builds the scan's preview as a table of editable items, one row per proposed movie, and reads
 * the operator's edits back out. The constructor copies each proposal into m_proposed in row order
 * and fills that row's items. CheckedMovies walks the rows in the same order, pairing row n with
 * m_proposed[n], so fields the table does not show are kept. The type column is edited through
 * TypeDelegate, while the source and marks columns are read-only. Skipped and unreachable files
 * appear below the table only when there are any.
 */
#include "editor/scan/ScanPreviewDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace selvaro {
namespace {

// Joins the row's warnings with a full-width semicolon, e.g. a movie in 3 parts with no picture
// gives "没有找到图片；3 个分段合为一部". The result is empty when there is nothing to mark.
QString marksOf(const ProposedMovie& movie)
{
    QStringList marks;
    if (movie.titleInCatalog)
        marks << QStringLiteral("目录中已有同名电影");
    if (movie.noPicture)
        marks << QStringLiteral("没有找到图片");
    if (movie.parts > 1)
        marks << QStringLiteral("%1 个分段合为一部").arg(movie.parts);
    if (!movie.note.isEmpty())
        marks << movie.note;
    return marks.join(QStringLiteral("；"));
}

// Only the editable flag is cleared, so the item stays selectable; the tooltip shows text that a
// narrow column cuts off.
QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setToolTip(text);
    return item;
}

// The type column is edited with a drop-down of the catalog's types, made
// only for the row being edited: a proposal of thousands of movies does not
// hold thousands of drop-downs.
class TypeDelegate final : public QStyledItemDelegate
{
public:
    TypeDelegate(QStringList types, QObject* parent) : QStyledItemDelegate(parent), m_types(std::move(types)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The box is editable, so a type outside the catalog's list can still be typed. Its
        // accessible name counts rows from 1.
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(m_types);
        box->setAccessibleName(QStringLiteral("第 %1 部的类型").arg(index.row() + 1));
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The chosen or typed text is stored as it is, including a type that is not in the list.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList m_types;
};

} // namespace

// The table is sized up front to one row per proposed movie and to Columns columns, eight,
// matching the header labels set below.
ScanPreviewDialog::ScanPreviewDialog(const ScanReport& report, const QStringList& types, QWidget* parent)
    : QDialog(parent), m_table(new QTableWidget(int(report.movies.size()), Columns, this)),
      m_buttons(new QDialogButtonBox(this))
{
    setWindowTitle(QStringLiteral("扫描新电影"));
    auto* layout = new QVBoxLayout(this);

    auto* summary = new QLabel(QStringLiteral("找到 %1 部新电影（影片文件 %2 个，已在目录中 %3 个）。勾选要添加的电影，文字都可以修改(&M)：")
                                   .arg(report.movies.size())
                                   .arg(report.moviesFiles)
                                   .arg(report.alreadyInCatalog),
                               this);
    summary->setWordWrap(true);
    // The label's &M mnemonic moves focus to the table.
    summary->setBuddy(m_table);
    layout->addWidget(summary);

    m_table->setAccessibleName(QStringLiteral("建议添加的电影"));
    m_table->setTabKeyNavigation(false); // Tab leaves the table for the buttons
    m_table->setHorizontalHeaderLabels({QStringLiteral("添加"), QStringLiteral("类型"), QStringLiteral("片名"),
                                        QStringLiteral("演员"), QStringLiteral("图片"), QStringLiteral("电影文件"),
                                        QStringLiteral("标题来源"), QStringLiteral("提示")});
    m_table->verticalHeader()->setVisible(false);
    // The table owns the delegate, which applies to the Type column only.
    m_table->setItemDelegateForColumn(Type, new TypeDelegate(types, m_table));
    for (int row = 0; row < int(report.movies.size()); ++row) {
        const ProposedMovie& movie = report.movies[size_t(row)];
        // Kept at the same index as its row, which CheckedMovies depends on.
        m_proposed.push_back(movie.record);
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // A title the catalog already has starts unchecked, so it is added only if the operator
        // checks it.
        check->setCheckState(movie.titleInCatalog ? Qt::Unchecked : Qt::Checked);
        check->setData(Qt::AccessibleTextRole, QStringLiteral("添加第 %1 部").arg(row + 1));
        m_table->setItem(row, Add, check);
        auto* type = new QTableWidgetItem(movie.record.type);
        type->setData(Qt::AccessibleDescriptionRole, QStringLiteral("第 %1 部的类型，按 F2 从目录的类型中选").arg(row + 1));
        m_table->setItem(row, Type, type);
        m_table->setItem(row, Title, new QTableWidgetItem(movie.record.name));
        m_table->setItem(row, Actors, new QTableWidgetItem(movie.record.man));
        m_table->setItem(row, Picture, new QTableWidgetItem(movie.record.page));
        m_table->setItem(row, Files, new QTableWidgetItem(movie.record.ul));
        m_table->setItem(row, Source, readOnlyItem(TitleSourceText(movie.source)));
        m_table->setItem(row, Marks, readOnlyItem(marksOf(movie)));
    }
    // Widths from the first rows: measuring every row of a large proposal
    // would keep the dialog from opening.
    m_table->horizontalHeader()->setResizeContentsPrecision(200);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);

    // The skipped list appears only when something was skipped or unreachable; unreachable places
    // are listed first.
    if (!report.skipped.empty() || !report.unreachable.empty()) {
        QStringList lines;
        for (const SkippedFile& place : report.unreachable)
            lines << QStringLiteral("无法访问 %1：%2").arg(place.path, place.reason);
        for (const SkippedFile& skipped : report.skipped)
            lines << skipped.path + QStringLiteral("：") + skipped.reason;
        auto* skippedLabel = new QLabel(QStringLiteral("跳过的文件(&S)："), this);
        auto* skippedText = new QPlainTextEdit(lines.join(QLatin1Char('\n')), this);
        skippedText->setReadOnly(true);
        // Tab moves focus on instead of inserting a tab, matching the table.
        skippedText->setTabChangesFocus(true);
        skippedText->setMaximumHeight(100);
        skippedLabel->setBuddy(skippedText);
        layout->addWidget(skippedLabel);
        layout->addWidget(skippedText);
    }

    QPushButton* add = m_buttons->addButton(QStringLiteral("添加(&A)"), QDialogButtonBox::AcceptRole);
    m_buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    add->setDefault(true);
    // With no movies, 添加 is disabled, so only 取消 or Esc close the dialog.
    add->setEnabled(!report.movies.empty());
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
    resize(1000, 560);
}

std::vector<MovieRecord> ScanPreviewDialog::CheckedMovies() const
{
    std::vector<MovieRecord> movies;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // Only checked rows are returned, so the result is empty when every row was left
        // unchecked.
        if (m_table->item(row, Add)->checkState() != Qt::Checked)
            continue;
        // Starts from the stored proposal, which keeps the fields the table does not show, then
        // takes the five editable texts as the operator left them.
        MovieRecord movie = m_proposed[size_t(row)];
        movie.type = m_table->item(row, Type)->text();
        movie.name = m_table->item(row, Title)->text();
        movie.man = m_table->item(row, Actors)->text();
        movie.page = m_table->item(row, Picture)->text();
        movie.ul = m_table->item(row, Files)->text();
        movies.push_back(std::move(movie));
    }
    return movies;
}

} // namespace selvaro
