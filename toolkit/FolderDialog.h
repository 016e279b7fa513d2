#pragma once

#include <QString>

class QWidget;

namespace selvaro {

// Asks the operator for a folder. Returns its full path, or an empty text
// when the operator cancelled.
class FolderDialog
{
public:
    virtual ~FolderDialog() = default;
    virtual QString AskForFolder(QWidget* parent, const QString& caption, const QString& startIn) = 0;
};

class FileDialogFolder final : public FolderDialog
{
public:
    QString AskForFolder(QWidget* parent, const QString& caption, const QString& startIn) override;
};

} // namespace selvaro
