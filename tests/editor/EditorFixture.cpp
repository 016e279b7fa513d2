/*
 * Fixtures shared by the editor tests, which drive the real window as an operator would.
 * ProgramFolder gives each test its own temporary folder holding the catalog and a GBK settings
 * file. ScratchUserSettings redirects per-user settings, and EditorWindow builds the form on that
 * folder with the scripted toolkit. The remaining functions read and set the grid and the entry
 * boxes, click cells, find menu items and wait on the window's background work. Grid rows are
 * addressed from 1, with row 0 the header.
 */
#include "tests/editor/EditorFixture.h"

#include "editor/safety/SafetyJobs.h"

#include "settings/Settings.h"
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"
#include "toolkit/TextBox.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QStringEncoder>
#include <QTest>

namespace selvaro::testing {

ProgramFolder::ProgramFolder() = default;

QString ProgramFolder::CatalogPath() const
{
    return QDir(Path()).filePath(QString::fromUtf8(CatalogFileName));
}

QString ProgramFolder::SettingsPath() const
{
    return QDir(Path()).filePath(QString::fromUtf8(SettingsFileName));
}

Status ProgramFolder::AddMovies(const std::vector<MovieRecord>& movies) const
{
    Result<CatalogConnection> catalog = OpenCatalog(Path());
    // The catalog connection is opened once and reused for every append.
    if (!catalog)
        return catalog.failure();
    for (const MovieRecord& movie : movies) {
        const Result<WriteOutcome> appended = AppendMovie(catalog.value(), movie);
        if (!appended)
            return appended.failure();
        // An append that returns without being Done is still a failure, reported with code 0.
        // Movies appended before it stay in the catalog.
        if (appended.value() != WriteOutcome::Done)
            return Failure{0, QStringLiteral("the catalog dropped the movie %1").arg(movie.name)};
    }
    return Succeeded();
}

bool ProgramFolder::WriteSettingsFile(const QString& text) const
{
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk(text);
    // A text GBK cannot encode leaves the file unwritten instead of writing replacement bytes.
    return !gbk.hasError() && WriteFile(QString::fromUtf8(SettingsFileName), bytes);
}

bool ProgramFolder::WriteFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(QDir(Path()).filePath(name));
    // The file is truncated first, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

ScratchUserSettings::ScratchUserSettings()
{
    // Redirects IniFormat user-scope settings for the whole process to this object's own
    // directory.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

// Members are built in declaration order (userSettings, kit, form), so settings are redirected and
// the kit exists before the form takes what kit.Take() hands it.
EditorWindow::EditorWindow(const QString& programFolder) : form(programFolder, kit.Take())
{
}

bool EditorWindow::Open()
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    // Form_Load runs only once the window is exposed, matching program start.
    form.Form_Load();
    // A restore offered at the load runs off the window's thread.
    return AwaitSafetyWork(form);
}

bool AwaitSafetyWork(const Form_Server& form)
{
    // Polls Busy() while the event loop runs, so queued completion signals are delivered.
    return QTest::qWaitFor([&] { return !form.SafetyWork().Busy(); }, 30000);
}

MovieRecord Movie(const QString& type, const QString& name, const QString& date)
{
    // Movie("剧情", "旧片", d) gives ul "\\srv\mov\旧片.avi", man "旧片的演员" and a two-line note joined by
    // CRLF.
    return MovieRecord{type,
                       QStringLiteral("\\\\srv\\mov\\%1.avi").arg(name),
                       name,
                       QStringLiteral("%1的演员").arg(name),
                       QStringLiteral("\\\\srv\\pic\\%1.jpg").arg(name),
                       date,
                       QStringLiteral("%1的简介\r\n第二行").arg(name)};
}

QStringList With(QStringList texts, int column, const QString& value)
{
    // `texts` is taken by value, so the caller's list is unchanged. `column` must be a valid
    // index.
    texts[column] = value;
    return texts;
}

QByteArray Gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    // Unlike WriteSettingsFile, encoding errors are not checked here.
    return encoder(text);
}

QStringList MessageTexts(const ScriptedMessageBox& messages)
{
    QStringList texts;
    for (const ScriptedMessageBox::Shown& shown : messages.History())
        texts.append(shown.text);
    return texts;
}

QList<int> MessageStyles(const ScriptedMessageBox& messages)
{
    QList<int> styles;
    for (const ScriptedMessageBox::Shown& shown : messages.History())
        styles.append(shown.style);
    return styles;
}

QStringList GridRow(const FlexGrid& grid, int row)
{
    QStringList texts;
    for (int col = 0; col < grid.Cols(); ++col) {
        const Result<QString> text = grid.TextMatrix(row, col);
        // A missing cell becomes "<no cell>", so every row keeps the grid's column count.
        texts.append(text ? text.value() : QStringLiteral("<no cell>"));
    }
    return texts;
}

QList<QStringList> GridRows(const FlexGrid& grid)
{
    QList<QStringList> rows;
    // Starts at 1 to skip the header row.
    for (int row = 1; row < grid.Rows(); ++row)
        rows.append(GridRow(grid, row));
    return rows;
}

bool ClickCell(FlexGrid& grid, int row, int col)
{
    // Model rows exclude the header: grid row 1 is model row 0.
    const QModelIndex cell = grid.Model().index(row - 1, col);
    if (!cell.isValid())
        return false;
    // Scrolling first brings the cell into the viewport so its rect is valid to click.
    grid.scrollTo(cell);
    const QRect rect = grid.visualRect(cell);
    if (!rect.isValid())
        return false;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
    return true;
}

void TypeText(QWidget* widget, const QString& text)
{
    // QTest's key clicks take Latin-1 only; an input method commits whole
    // texts, which a key event carrying the text stands for.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
}

QStringList EntryTexts(const Form_Server& form)
{
    QStringList texts;
    // Six boxes, Text2(0) through Text2(5).
    for (int index = 0; index <= 5; ++index)
        texts.append(form.Text2(index).Text());
    return texts;
}

void SetEntryTexts(Form_Server& form, const QStringList& texts)
{
    // Texts beyond six are ignored, and boxes without a text keep their current contents.
    for (int index = 0; index <= 5 && index < texts.size(); ++index)
        form.Text2(index).SetText(texts[index]);
}

QStringList EntryRecordTexts(const Form_Server& form)
{
    return QStringList{form.Combo1().Text()} + EntryTexts(form);
}

void SetEntryRecordTexts(Form_Server& form, const QStringList& texts)
{
    if (!texts.isEmpty())
        form.Combo1().SetText(texts.first());
    // The type goes to Combo1, and the rest shift down one to fill Text2(0) onward.
    SetEntryTexts(form, texts.mid(1));
}

bool WaitForPreview(const Form_Server& form)
{
    // Waits up to 120 s.
    return QTest::qWaitFor([&form] { return !form.PictureLoading(); }, 120'000);
}

QAction* MenuItem(const Form_Server& form, MainMenus::Name menu, const QString& text)
{
    // Strips a "(&X)" suffix or a lone "&" before a character, so "导入 CSV(&I)…" reads "导入 CSV…"
    // and "&Open" reads "Open".
    static const QRegularExpression accessKey(QStringLiteral("\\(&.\\)|&(?=.)"));
    for (QAction* action : form.Menus().Menu(menu).actions())
        if (QString(action->text()).remove(accessKey).startsWith(text))
            return action;
    return nullptr;
}

bool ClickMovie(Form_Server& form, const QString& title)
{
    const QList<QStringList> rows = GridRows(form.MSFlexGrid1());
    for (int row = 0; row < rows.size(); ++row) {
        if (rows[row].value(1) == title)
            return ClickCell(form.MSFlexGrid1(), row + 1, 1);
    }
    return false;
}

bool ClickRow(Form_Server& form, qint64 rowid)
{
    FlexGrid& grid = form.MSFlexGrid1();
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.RowData(row).value() == rowid)
            return ClickCell(grid, row, 1);
    }
    return false;
}

bool RemoveBehindTheWindow(const ProgramFolder& folder, const QString& title)
{
    Result<CatalogConnection> catalog = OpenCatalog(folder.Path());
    if (!catalog)
        return false;
    const Result<std::vector<MovieSummary>> listed = ListMovies(catalog.value());
    if (!listed)
        return false;
    std::optional<qint64> first;
    // With duplicate titles, the lowest rowid is removed.
    for (const MovieSummary& movie : listed.value())
        if (movie.name == title && (!first || movie.rowid < *first))
            first = movie.rowid;
    if (!first)
        return false;
    const Result<WriteOutcome> removed = RemoveMovie(catalog.value(), *first);
    // Only a Done outcome counts as removed.
    return removed && removed.value() == WriteOutcome::Done;
}

} // namespace selvaro::testing
