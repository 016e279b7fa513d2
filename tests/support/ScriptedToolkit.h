#pragma once

#include "toolkit/Toolkit.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

namespace selvaro {

// Stand-ins for the toolkit's seams that never wait for a person: they record
// what the window asked and answer from a queue set up beforehand.

class ScriptedMessageBox final : public MessageBox
{
public:
    struct Shown
    {
        QString text;
        int style = MsgStyleOk;
        bool operator==(const Shown&) const = default;
    };

    // Answers in order; once the queue is empty every box gets the default
    // answer (OK unless set otherwise).
    void QueueAnswer(int answer) { m_answers.enqueue(answer); }
    void SetDefaultAnswer(int answer) { m_defaultAnswer = answer; }
    int PendingAnswers() const { return static_cast<int>(m_answers.size()); }

    const QList<Shown>& History() const { return m_history; }
    void ClearHistory() { m_history.clear(); }

    // Called as each box appears, to see what the window shows behind it.
    void OnShow(std::function<void(const QString&)> look) { m_onShow = std::move(look); }

    int Show(QWidget* parent, const QString& text, int style) override;

private:
    QQueue<int> m_answers;
    int m_defaultAnswer = MsgAnswerOk;
    QList<Shown> m_history;
    std::function<void(const QString&)> m_onShow;
};

class ScriptedOpenFileDialog final : public OpenFileDialog
{
public:
    // The dialog's next answers, in order; with none left it is cancelled.
    void QueueFile(const QString& path) { m_answers.enqueue(path); }
    void QueueCancel() { m_answers.enqueue(QString()); }

    // The folder each dialog was opened in, one entry per ShowOpen.
    const QStringList& InitDirsShown() const { return m_initDirsShown; }

protected:
    QString AskForFile(QWidget* parent, const QString& initDir) override;

private:
    QQueue<QString> m_answers;
    QStringList m_initDirsShown;
};

class ScriptedFolderDialog final : public FolderDialog
{
public:
    // The dialog's next answers, in order; with none left it is cancelled.
    void QueueFolder(const QString& path) { m_answers.enqueue(path); }
    void QueueCancel() { m_answers.enqueue(QString()); }
    int PendingAnswers() const { return static_cast<int>(m_answers.size()); }

    // The folder each dialog was opened in, one entry per question.
    const QStringList& StartFoldersShown() const { return m_startFoldersShown; }

    QString AskForFolder(QWidget* parent, const QString& caption, const QString& startIn) override;

private:
    QQueue<QString> m_answers;
    QStringList m_startFoldersShown;
};

class ScriptedClipboard final : public Clipboard
{
public:
    void SetText(const QString& text) { m_text = text; }
    QString GetText() const override { return m_text; }

private:
    QString m_text;
};

// Answers with queued results first; once they are used up it loads the files
// for real, so a test may use either.
class ScriptedPictureLoader final : public PictureLoader
{
public:
    void QueueResult(Result<QImage> result) { m_results.enqueue(std::move(result)); }
    const QStringList& PathsRequested() const { return m_pathsRequested; }

    Result<QImage> LoadPicture(const QString& path, const QSize& fitInto) override;

private:
    QQueue<Result<QImage>> m_results;
    QStringList m_pathsRequested;
    ImageFileLoader m_files;
};

// A full set of scripted seams. Take() hands them to a window; the pointers
// stay valid as long as that window lives.
class ScriptedToolkit
{
public:
    ScriptedToolkit();

    ScriptedMessageBox* messages;
    ScriptedOpenFileDialog* openFile;
    ScriptedClipboard* clipboard;
    ScriptedPictureLoader* pictures;
    ScriptedFolderDialog* folders;

    Toolkit Take();

private:
    Toolkit m_toolkit;
};

} // namespace selvaro
