#pragma once

#include <QString>

class QWidget;

namespace selvaro {

// The open-file dialog (no filter, no title of its own). After ShowOpen,
// FileName is the chosen file's full path and FileTitle its name without the
// folder; both are empty and Cancelled is true when the operator cancelled.
class OpenFileDialog
{
public:
    virtual ~OpenFileDialog() = default;

    // The folder the next dialog opens in, when it exists.
    void SetInitDir(const QString& folder) { m_initDir = folder; }
    QString InitDir() const { return m_initDir; }

    // Modal; returns once the dialog is closed. True when a file was chosen.
    bool ShowOpen(QWidget* parent);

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

class FileDialogOpenFile final : public OpenFileDialog
{
protected:
    QString AskForFile(QWidget* parent, const QString& initDir) override;
};

} // namespace selvaro
