/*
 * Asks for a folder with QFileDialog's folder picker; an empty text means cancelled.
 */
#include "toolkit/FolderDialog.h"

#include <QFileDialog>

namespace selvaro {

QString FileDialogFolder::AskForFolder(QWidget* parent, const QString& caption, const QString& startIn)
{
    return QFileDialog::getExistingDirectory(parent, caption, startIn);
}

} // namespace selvaro
