#pragma once

#include "catalog/CatalogStore.h"
#include "editor/Form_Server.h"
#include "editor/MainMenus.h"
#include "tests/support/ScriptedToolkit.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace selvaro::testing {

// A program folder of its own for one test: the catalog and the settings file
// the window will find beside the program.
class ProgramFolder
{
public:
    ProgramFolder();

    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return m_dir.path(); }
    QString CatalogPath() const;
    QString SettingsPath() const;

    // Appends the movies, in this order, through the catalog store (creating
    // the catalog when there is none).
    Status AddMovies(const std::vector<MovieRecord>& movies) const;
    // Writes `text` as the settings file, in code page 936.
    bool WriteSettingsFile(const QString& text) const;
    bool WriteFile(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
};

// Points the user's settings (the window's remembered size, place and column
// widths) at a folder of its own while it lives, so no test reads what
// another left behind or touches the real user's settings.
class ScratchUserSettings
{
public:
    ScratchUserSettings();
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The real window on a program folder, with scripted dialogs, clipboard and
// picture loader, and scratch user settings.
class EditorWindow
{
public:
    explicit EditorWindow(const QString& programFolder);

    // Shows the window and runs its load, as the program does at start.
    bool Open();

    ScratchUserSettings userSettings;
    ScriptedToolkit kit;
    Form_Server form;
};

// Runs the event loop until the window's undo, redo or restore, which run
// off its thread, has finished; false after 30 s.
bool AwaitSafetyWork(const Form_Server& form);

MovieRecord Movie(const QString& type, const QString& name, const QString& date);

// A copy of `texts` with the one at `column` replaced by `value`.
QStringList With(QStringList texts, int column, const QString& value);

// A text's bytes in code page 936, as the settings file holds them.
QByteArray Gbk(const QString& text);

// The texts, and the styles, of the message boxes shown so far, in order.
QStringList MessageTexts(const ScriptedMessageBox& messages);
QList<int> MessageStyles(const ScriptedMessageBox& messages);

// The texts of one grid row.
QStringList GridRow(const FlexGrid& grid, int row);
// Every data row of the grid.
QList<QStringList> GridRows(const FlexGrid& grid);

// Clicks a cell with the mouse, as the operator does.
bool ClickCell(FlexGrid& grid, int row, int col);

// Types text, Chinese included, as an input method delivers it.
void TypeText(QWidget* widget, const QString& text);

// The entry boxes Text2(0) to Text2(5).
QStringList EntryTexts(const Form_Server& form);
void SetEntryTexts(Form_Server& form, const QStringList& texts);

// The whole entry in column order: the type box's text, then Text2(0) to
// Text2(5).
QStringList EntryRecordTexts(const Form_Server& form);
void SetEntryRecordTexts(Form_Server& form, const QStringList& texts);

// Waits until "测试图片" has finished loading its picture; false when it
// did not finish within a generous time.
bool WaitForPreview(const Form_Server& form);

// The first item of the window's `menu` whose text, read without its access
// key ("导入 CSV(&I)…" as "导入 CSV…"), starts with `text`; null when none.
// Starts with: undo's text names the change it undoes.
QAction* MenuItem(const Form_Server& form, MainMenus::Name menu, const QString& text);

// Clicks the title cell of the first grid row listing `title`.
bool ClickMovie(Form_Server& form, const QString& title);

// Clicks the title cell of the grid row that lists the movie with this row id.
bool ClickRow(Form_Server& form, qint64 rowid);

// Removes the first movie (in table order) titled `title` through a
// connection of its own, as another program would while the window still
// lists it. False unless the movie was there and went.
bool RemoveBehindTheWindow(const ProgramFolder& folder, const QString& title);

} // namespace selvaro::testing
