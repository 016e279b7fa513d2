#pragma once

#include "common/Result.h"

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace selvaro {

// The open-file dialog (no file-type filter, no title of its own). After ShowOpen,
// FileName is the chosen file's full path and FileTitle its name without the
// folder; both are empty and Cancelled is true when the operator cancelled.
// Only regular files are offered and accepted: a FIFO, socket or device the
// operator names anyway is refused (error 75) without being opened, and
// counts as no choice.
class OpenFileDialog
{
public:
    virtual ~OpenFileDialog() = default;

    // The folder the next dialog opens in, when it exists.
    void SetInitDir(const QString& folder) { m_initDir = folder; }
    QString InitDir() const { return m_initDir; }

    // Modal; returns once the dialog is closed. True when a file was chosen,
    // false when cancelled, the refusal when the choice is no regular file.
    Result<bool> ShowOpen(QWidget* parent);

    QString FileName() const { return m_fileName; }
    QString FileTitle() const;
    bool Cancelled() const { return m_fileName.isEmpty(); }

protected:
    // The chosen file's full path, or an empty text when cancelled.
    virtual QString AskForFile(QWidget* parent, const QString& initDir) = 0;

private:
    QString m_initDir;
    QString m_fileName;
};

// The platform's dialog as FileDialogOpenFile shows it, built but not shown:
// existing files only, special files not listed.
std::unique_ptr<QFileDialog> BuildOpenFileDialog(QWidget* parent, const QString& initDir);

class FileDialogOpenFile final : public OpenFileDialog
{
protected:
    QString AskForFile(QWidget* parent, const QString& initDir) override;
};

} // namespace selvaro
