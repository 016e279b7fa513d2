/*
 * Provides the default PictureDialogs: a modal list of proposed pictures where only proposals with
 * JPEG bytes can be checked. Preview returns the positions of the checked proposals in the
 * caller's vector. A cancel is kept apart from an accept with nothing checked.
 */
#include "editor/pictures/PictureDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvaro {
namespace {

class PreviewDialog final : public QDialog
{
public:
    PreviewDialog(const std::vector<ProposedPicture>& proposals, QWidget* parent)
        : QDialog(parent), m_list(new QListWidget(this))
    {
        setWindowTitle(QStringLiteral("补全图片"));
        m_list->setIconSize(QSize(160, 120));
        for (std::size_t i = 0; i < proposals.size(); ++i) {
            const ProposedPicture& proposal = proposals[i];
            auto* item = new QListWidgetItem(m_list);
            // A proposal without JPEG bytes shows why it has none; otherwise it shows the media
            // line.
            const QString detail = proposal.jpeg.isEmpty() ? QStringLiteral("没有截图：") + proposal.why : proposal.media;
            item->setText(proposal.title + QLatin1Char('\n') + detail);
            if (!proposal.thumbnail.isNull())
                item->setIcon(QPixmap::fromImage(proposal.thumbnail));
            // Without JPEG bytes the item can be neither checked nor enabled, so Checked never
            // returns it. The others start checked.
            if (proposal.jpeg.isEmpty()) {
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable & ~Qt::ItemIsEnabled);
            } else {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Checked);
            }
            // The proposal's index is stored on the item, so Checked reports positions in
            // `proposals` whatever order the list shows.
            item->setData(Qt::UserRole, qulonglong(i));
        }
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        buttons->addButton(QStringLiteral("写入(&W)"), QDialogButtonBox::AcceptRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("勾选要写入的图片（写入前会先备份目录，可以撤销）："), this));
        layout->addWidget(m_list);
        layout->addWidget(buttons);
        resize(520, 480);
    }

    std::vector<std::size_t> Checked() const
    {
        std::vector<std::size_t> chosen;
        for (int row = 0; row < m_list->count(); ++row) {
            const QListWidgetItem* item = m_list->item(row);
            // Testing the checkable flag as well leaves out the disabled items.
            if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked)
                chosen.push_back(std::size_t(item->data(Qt::UserRole).toULongLong()));
        }
        return chosen;
    }

private:
    QListWidget* m_list;
};

class SystemDialogs final : public PictureDialogs
{
public:
    std::optional<std::vector<std::size_t>> Preview(QWidget* parent,
                                                    const std::vector<ProposedPicture>& proposals) override
    {
        PreviewDialog dialog(proposals, parent);
        // Cancel gives nullopt. Accepting with nothing checked gives an empty vector instead.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Checked();
    }
};

} // namespace

std::unique_ptr<PictureDialogs> SystemPictureDialogs()
{
    return std::make_unique<SystemDialogs>();
}

} // namespace selvaro
