/*
 * Scripted answers for the toolkit's seams. Each call records what it was asked, then answers from
 * a queue filled beforehand. When the queue is empty, it falls back to a default answer, a cancel
 * (null string) or, for pictures, the real loader. The constructor builds all five seams and keeps
 * raw pointers to them before moving ownership into a Toolkit, which Take hands on.
 */
#include "tests/support/ScriptedToolkit.h"

namespace selvaro {

int ScriptedMessageBox::Show(QWidget*, const QString& text, int style)
{
    m_history.append(Shown{text, style});
    // The hook runs before the answer is returned, so it sees the window while the box is up.
    if (m_onShow)
        m_onShow(text);
    return m_answers.isEmpty() ? m_defaultAnswer : m_answers.dequeue();
}

QString ScriptedOpenFileDialog::AskForFile(QWidget*, const QString& initDir)
{
    m_initDirsShown.append(initDir);
    return m_answers.isEmpty() ? QString() : m_answers.dequeue();
}

QString ScriptedFolderDialog::AskForFolder(QWidget*, const QString&, const QString& startIn)
{
    m_startFoldersShown.append(startIn);
    return m_answers.isEmpty() ? QString() : m_answers.dequeue();
}

Result<QImage> ScriptedPictureLoader::LoadPicture(const QString& path, const QSize& fitInto)
{
    m_pathsRequested.append(path);
    if (!m_results.isEmpty())
        return m_results.dequeue();
    // With the queue empty, the real loader answers.
    return m_files.LoadPicture(path, fitInto);
}

ScriptedToolkit::ScriptedToolkit()
{
    auto scriptedMessages = std::make_unique<ScriptedMessageBox>();
    auto scriptedOpenFile = std::make_unique<ScriptedOpenFileDialog>();
    auto scriptedClipboard = std::make_unique<ScriptedClipboard>();
    auto scriptedPictures = std::make_unique<ScriptedPictureLoader>();
    auto scriptedFolders = std::make_unique<ScriptedFolderDialog>();
    messages = scriptedMessages.get();
    openFile = scriptedOpenFile.get();
    clipboard = scriptedClipboard.get();
    pictures = scriptedPictures.get();
    folders = scriptedFolders.get();
    m_toolkit = Toolkit{std::move(scriptedMessages), std::move(scriptedOpenFile), std::move(scriptedClipboard),
                        std::move(scriptedPictures), std::move(scriptedFolders)};
}

Toolkit ScriptedToolkit::Take()
{
    return std::move(m_toolkit);
}

} // namespace selvaro
