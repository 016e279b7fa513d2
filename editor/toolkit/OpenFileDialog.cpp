/*
 * Runs the open-file dialog and keeps its answer; an empty path means the operator cancelled.
 */
#include "OpenFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace selvaro {

bool OpenFileDialog::ShowOpen(QWidget* parent)
{
    m_fileName = AskForFile(parent, m_initDir);
    return !Cancelled();
}

QString OpenFileDialog::FileTitle() const
{
    return m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).fileName();
}

QString FileDialogOpenFile::AskForFile(QWidget* parent, const QString& initDir)
{
    // A start folder that does not exist as a folder is dropped.
    const QString folder = QFileInfo(initDir).isDir() ? initDir : QString();
    return QFileDialog::getOpenFileName(parent, QString(), folder);
}

} // namespace selvaro
