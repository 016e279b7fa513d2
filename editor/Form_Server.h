#pragma once

#include "editor/CatalogWindow.h"
#include "editor/EditorState.h"
#include "undo/ImportCommand.h"
#include "undo/RowCommand.h"
#include "toolkit/Toolkit.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace Ui {
class Form_Server;
}

namespace selvaro {

class BatchDialogs;
class BatchItems;
class CatalogHistory;
class ListSelection;
struct SelectionMemory;
class ComboBox;
class FlexGrid;
class GrowingArea;
class MainMenus;
class MovieSearch;
class PosterWallPart;
class PictureJob;
class SafetyDialogs;
class SafetyJobs;
class CheckWindow;
class PictureBox;
class TextBox;
class TextLine;
class TransferDialogs;
class TransferItems;
class WorkGate;
enum class CsvEncoding;

// The editor's one window. Its controls keep the names and indexes of the
// layout (Text2(5) is member 5 of the control array Text2); a control array
// shares one click handler that receives the member's index. The handlers
// call the procedures of serverset, which work on the controls and on the
// editor state held here.
class Form_Server final : public QWidget, public CatalogWindow
{
    Q_OBJECT
public:
    // `programFolder` holds the catalog and the settings file.
    explicit Form_Server(const QString& programFolder, Toolkit toolkit = SystemToolkit(), QWidget* parent = nullptr);
    ~Form_Server() override;

    const QString& ProgramFolder() const override { return m_programFolder; }

    // Shows `folder`'s catalog from now on: the window's title names the
    // folder, and a read-only folder turns off adding, saving and deleting.
    // Once the window has loaded, the catalog is opened anew at once.
    void SetCatalogFolder(const QString& folder, bool readOnly);
    // 文件 → 打开目录…: asks for a folder, settles it as a start does (asking
    // before a new catalog is made, read-only where it cannot be written),
    // remembers it for the next start and shows its catalog. Cancelled at any
    // question, the window stays on the folder it had.
    void OpenFolder();
    bool ReadOnly() const override { return m_readOnly; }

    // How long a catalog operation waits for a lock that another program
    // holds before it fails; takes effect at the next StartUp.
    std::chrono::milliseconds CatalogBusyTimeout() const override { return m_catalogBusyTimeout; }
    void SetCatalogBusyTimeout(std::chrono::milliseconds timeout) { m_catalogBusyTimeout = timeout; }

    // The table of this machine's mounts, through which stored network paths
    // are opened for the preview and the pick-file dialog.
    const QString& MountTable() const override { return m_mountTable; }
    void SetMountTable(const QString& mountTable) { m_mountTable = mountTable; }
    EditorState& State() { return m_state; }
    const EditorState& State() const { return m_state; }

    // The frame around the layout's controls: the menu bar on top, and below
    // it the area the controls are placed in, which may grow.
    MainMenus& Menus() const override { return *m_menus; }
    // The search field at the end of the menu bar, and the list's order.
    MovieSearch& Search() const override { return *m_search; }
    PosterWallPart& PosterWalls() const { return *m_posterWall; }
    QWidget& ClientArea() const;

    // The controls.
    FlexGrid& MSFlexGrid1() const;
    TextLine& Text1(int Index) const;      // 1: picture folder, 2: movie folder
    TextBox& Text2(int Index) const;       // 0 ul, 1 name, 2 man, 3 page, 4 date, 5 note
    QLabel& Label1(int Index) const;       // 1, 2
    QLabel& Label2(int Index) const;       // 0, 1, 2, 3, 5, 6
    QLabel& Label3() const;                // status line
    ComboBox& Combo1() const;              // type
    QPushButton& Command1(int Index) const; // fill buttons, 0 to 5
    QPushButton& Command2() const;          // test picture
    QPushButton& Command3(int Index) const; // 0 add, 1 save, 2 exit, 3 delete
    QPushButton& Command4() const;          // refresh
    PictureBox& Image1() const;
    OpenFileDialog& CommonDialog1() const;

    // The platform's services, through the toolkit's seams.
    // Returns MsgAnswerOk (1) when OK was pressed.
    int MsgBox(const QString& text, int style = MsgStyleOk) override;
    QString ClipboardText() const;
    // Loads a picture for Image1, decoded at Image1's size.
    Result<QImage> LoadPicture(const QString& path) const;
    // True while "测试图片" is loading its picture off the window's thread.
    bool PictureLoading() const;

    // What long work runs now, and its threads.
    WorkGate& Work() const override { return *m_work; }
    // True (and the operator told why) when another operation holds the
    // catalog, so that `wanted` ("导入", "撤销") must not start now.
    bool RefuseWhileBusy(const QString& wanted) override;

    // The changes of this run, for undo and redo.
    CatalogHistory& History() const override { return *m_history; }
    // The safety net's long work (undo, redo, restore): busy while it runs.
    SafetyJobs& SafetyWork() const { return *m_safetyJobs; }
    // The dialogs of backups and bulk moves; tests hand in scripted ones.
    void SetSafetyDialogs(std::unique_ptr<SafetyDialogs> dialogs);

    // Tells the operator what failed; the window and every box stay as they
    // are. Returns whether `status` succeeded.
    bool Check(const Status& status) override;
    void ReportFailure(const Failure& failure) override;
    QWidget& Widget() override { return *this; }
    CatalogConnection& Catalog() override { return m_state.CatalogConnection; }
    // The start-up after a change, its failure told.
    void Reopen() override;
    void RefreshKeepingSelection(const SelectionMemory& memory) override;
    void ClearEntryForNew() override;

    // The dialogs of importing and exporting (TransferItems.cpp); tests hand
    // the window scripted ones.
    void SetTransferDialogs(std::unique_ptr<TransferDialogs> dialogs);

    // The movies chosen in the list, and the dialogs of changing them
    // together (editor/batch); tests hand in scripted dialogs.
    ListSelection& Selection() const override { return *m_selection; }
    QStringList TypeChoices() const override;
    void SetBatchDialogs(std::unique_ptr<BatchDialogs> dialogs);

public slots:
    // Event handlers.
    void Form_Load(); // once, when the window is first shown
    void Command1_Click(int Index);
    void Command2_Click();
    void Command3_Click(int Index);
    void Command4_Click();
    void MSFlexGrid1_RowColChange();

    // The safety net: 文件 → 恢复备份…, 编辑 → 撤销 / 重做.
    void RestoreFromBackup();
    void UndoChange();
    void RedoChange();
    // 工具 → 批量修改路径….
    void MovePathsInBulk();
    // 编辑 → 批量修改所选…, 删除所选 (and Delete in the list); 工具 → 类型管理….
    void ChangeSelectedMovies();
    void DeleteSelectedMovies();
    void ManageTypes();
    // 工具 → 检查目录…: opens the catalog check's window, or brings it up.
    void OpenCheckWindow();
    CheckWindow* CatalogCheckWindow() const;
    // Makes the listed movie with this row id current, as a click on it
    // would; a search that hides it is cleared first. False when the list
    // does not hold it.
    bool SelectListedMovie(qint64 rowid);
    // Scans the folder of a movie file no movie names (given as it would be
    // stored) for new movies, as 工具 → 扫描新电影… scans the movie folder.
    void ScanFolderOf(const QString& storedFile);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CollectControlArrays();
    void WireEvents();
    void BuildFrame();
    // Every menu item of the window is added here (MenuItems.cpp).
    void AddMenuItems();
    // What a screen reader says of each control (AccessibleNames.cpp).
    void NameControls();

    // Opens the catalog folder's catalog, at start-up and for 打开目录…: an
    // Access catalog is offered for conversion, a missing one with backups a
    // restore, and a failure is told with the offer of a restore.
    void OpenCatalogFolder();
    // 恢复备份…, 撤销, 重做 (editor/safety).
    void AddSafetyNetItems();
    // Tells why the start-up failed; a catalog file SQLite cannot use, with
    // backups beside it, comes with the offer to restore one.
    void ReportFailedStartUp(const Failure& failure);
    // At start-up: a catalog file that is gone, with backups beside it, is
    // offered to be restored before a new, empty one is made in its place.
    // True when it was restored (the start-up has then been done).
    bool OfferRestoreOfMissingCatalog();
    // 恢复备份… for the catalog at `catalogPath`: the list, then the check of
    // the catalog and the restore off the window's thread; the start-up
    // follows a restore (and, with `startUpAfterFailure`, a failed or
    // declined one). False when nothing was started.
    bool RestoreFromBackupInto(const QString& catalogPath, bool startUpAfterFailure = false);
    void RestoreChosenBackup(const QString& catalogPath, const QString& backupPath, bool startUpAfterFailure);
    // Undo (`back`) or redo off the window's thread.
    void TakeHistoryStep(bool back);
    void FitToLaidOutArea();

    // The commands behind "确定修改" and "删除该电影".
    void SaveEntry();
    void DeleteCurrentMovie();
    // Before the run's first change of the catalog: a backup of it. When the
    // backup fails the operator chooses whether the change goes on without
    // one; false when it does not.
    bool BackUpBeforeChange(bool always = false) override;
    friend class ScanNewMovies; // backs up before it adds
    // The row a save over or a delete of the movie with this row id (known
    // to the operator as `title`) will change, read before the change; none
    // when it cannot be read.
    std::optional<RowCommand::Change> RowBeforeChange(qint64 rowid, const QString& title) const;
    // Records a save (`saved` the entry), an add (no `change`) or a delete
    // (no `saved`) that has just been made, for undo.
    void RecordRowChange(std::optional<RowCommand::Change> change, const MovieRecord* saved);
    // Shows the open-file dialog for a file of the folder setting; true when
    // a file was chosen.
    bool PickFileIn(const QString& folderSetting);
    void ShowPreview(const QString& storedPath, const Result<QImage>& picture);

    QString m_programFolder;
    QString m_baseTitle;
    bool m_readOnly = false;
    std::chrono::milliseconds m_catalogBusyTimeout;
    QString m_mountTable;
    Toolkit m_toolkit;
    // First among the window's objects: the last to go, it waits for the
    // work on its threads.
    WorkGate* m_work = nullptr;
    std::unique_ptr<Ui::Form_Server> m_ui;
    EditorState m_state;
    MainMenus* m_menus = nullptr;
    TransferItems* m_transfers = nullptr;
    GrowingArea* m_growth = nullptr;
    MovieSearch* m_search = nullptr;
    PosterWallPart* m_posterWall = nullptr;
    bool m_loaded = false;
    // The run's backup is taken, or the operator chose to go on without one.
    bool m_backupSettled = false;
    CatalogHistory* m_history = nullptr;
    std::unique_ptr<SafetyDialogs> m_safetyDialogs;
    SafetyJobs* m_safetyJobs = nullptr;
    bool m_placed = false;
    bool m_placeRemembered = false;
    PictureJob* m_pictureJob = nullptr; // made at the first preview
    QPointer<CheckWindow> m_checkWindow;
    BatchItems* m_batch = nullptr;
    ListSelection* m_selection = nullptr;

    std::array<TextLine*, 3> m_text1{};
    std::array<TextBox*, 6> m_text2{};
    std::array<QLabel*, 3> m_label1{};
    std::array<QLabel*, 7> m_label2{};
    std::array<QPushButton*, 6> m_command1{};
    std::array<QPushButton*, 4> m_command3{};
};

} // namespace selvaro
