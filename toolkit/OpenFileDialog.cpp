/*
 * Runs the open-file choice in two steps: a subclass's AskForFile gets a path, then ShowOpen
 * refuses a special file found there and clears the choice. The QFileDialog variant opens in the
 * initial folder only when it is a directory and lists no special files.
 */
#include "toolkit/OpenFileDialog.h"

#include "files/RegularFile.h"
#include "toolkit/ToolkitErrors.h"

#include <QFileDialog>
#include <QFileInfo>

namespace selvaro {

Result<bool> OpenFileDialog::ShowOpen(QWidget* parent)
{
    m_fileName = AskForFile(parent, m_initDir);
    if (Cancelled())
        return false;
    // A path that cannot be examined passes: the operator chose it, and only
    // its name is used.
    if (const std::optional<mode_t> special = SpecialFileAt(m_fileName)) {
        const QString refused = m_fileName;
        // Clearing the name makes Cancelled true, so a refused file counts as no choice.
        m_fileName.clear();
        return ToolkitNotRegularFailure(*special, refused);
    }
    return true;
}

QString OpenFileDialog::FileTitle() const
{
    return m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).fileName();
}

std::unique_ptr<QFileDialog> BuildOpenFileDialog(QWidget* parent, const QString& initDir)
{
    // A missing path or one that is no folder gives an empty folder, leaving the start folder to
    // QFileDialog.
    const QString folder = QFileInfo(initDir).isDir() ? initDir : QString();
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), folder);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Without QDir::System, FIFOs, sockets and devices are not listed.
    dialog->setFilter(QDir::AllDirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot);
    return dialog;
}

QString FileDialogOpenFile::AskForFile(QWidget* parent, const QString& initDir)
{
    const auto dialog = BuildOpenFileDialog(parent, initDir);
    // A rejected dialog or one accepted without a selection both give empty text, read as a
    // cancel.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

} // namespace selvaro
