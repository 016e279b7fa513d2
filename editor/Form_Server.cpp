#include "editor/Form_Server.h"
#include "editor/TransferItems.h"
#include "editor/transfer/TransferDialogs.h"
#include "editor/batch/BatchDialogs.h"
#include "editor/batch/BatchItems.h"
#include "editor/batch/ListSelection.h"
#include "toolkit/ComboBox.h"

#include "undo/CatalogHistory.h"
#include "editor/EntryTexts.h"
#include "editor/FailureMessage.h"
#include "catalogfolder/FolderCheck.h"
#include "editor/GrowingArea.h"
#include "paths/LocalPath.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "editor/PosterWallPart.h"
#include "editor/WindowIcon.h"
#include "editor/WindowMemory.h"
#include "editor/safety/SafetyDialogs.h"
#include "editor/safety/SafetyJobs.h"
#include "editor/serverset.h"
#include "longwork/WorkGate.h"
#include "toolkit/ChineseFonts.h"
#include "toolkit/ElidedLine.h"

#include "ui_Form_Server.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace selvaro {

namespace {

// The member `Index` of a control array; asking for a member the array does
// not have is a fault in the program itself.
template <typename Control, std::size_t Size>
Control& arrayMember(const std::array<Control*, Size>& array, int Index, const char* name)
{
    if (Index < 0 || static_cast<std::size_t>(Index) >= Size || array[static_cast<std::size_t>(Index)] == nullptr)
        qFatal("%s(%d) is not a member of the control array %s", name, Index, name);
    return *array[static_cast<std::size_t>(Index)];
}

} // namespace

Form_Server::Form_Server(const QString& programFolder, Toolkit toolkit, QWidget* parent)
    : QWidget(parent), m_programFolder(programFolder), m_catalogBusyTimeout(DefaultBusyTimeout),
      m_mountTable(QString::fromLatin1(SystemMountTable)), m_toolkit(std::move(toolkit)),
      m_work(new WorkGate(this)), m_ui(std::make_unique<Ui::Form_Server>()), m_history(new CatalogHistory(this)),
      m_safetyDialogs(std::make_unique<WidgetSafetyDialogs>()), m_safetyJobs(new SafetyJobs(this, *m_work))
{
    // The window's default font, 9 pt as the layout was measured in.
    setFont(SongtiFont(9));
    m_ui->setupUi(this);
    // The texts a new entry resets to are the ones the window starts with.
    m_ui->Text1_1->SetText(QString::fromUtf8(InitialSharePath));
    m_ui->Text1_2->SetText(QString::fromUtf8(InitialSharePath));
    m_ui->Text2_5->SetText(QString::fromUtf8(DefaultSynopsis) + QStringLiteral("\r\n"));
    m_baseTitle = windowTitle();
    setWindowIcon(WindowIcon());
    m_ui->MSFlexGrid1->setFont(SongtiFont(9));

    CollectControlArrays();
    WireEvents();
    BuildFrame();
    AddMenuItems();
    NameControls();
    FitToLaidOutArea();
    m_placeRemembered = WindowMemory::Restore(*this, *m_ui->MSFlexGrid1);
    m_posterWall->Restore();
    m_ui->MSFlexGrid1->setFocus();
}

Form_Server::~Form_Server()
{
    // The history is a child, deleted by ~QWidget once this window's own
    // members are gone; its undo stack signals as it clears, and the menu
    // update must not run on the half-destroyed window.
    m_history->Stack().disconnect(this);
}

void Form_Server::SetSafetyDialogs(std::unique_ptr<SafetyDialogs> dialogs)
{
    m_safetyDialogs = std::move(dialogs);
}

void Form_Server::CollectControlArrays()
{
    m_text1 = {nullptr, m_ui->Text1_1, m_ui->Text1_2};
    m_text2 = {m_ui->Text2_0, m_ui->Text2_1, m_ui->Text2_2, m_ui->Text2_3, m_ui->Text2_4, m_ui->Text2_5};
    m_label1 = {nullptr, m_ui->Label1_1, m_ui->Label1_2};
    m_label2 = {m_ui->Label2_0, m_ui->Label2_1, m_ui->Label2_2, m_ui->Label2_3, nullptr, m_ui->Label2_5, m_ui->Label2_6};
    m_command1 = {m_ui->Command1_0, m_ui->Command1_1, m_ui->Command1_2,
                  m_ui->Command1_3, m_ui->Command1_4, m_ui->Command1_5};
    m_command3 = {m_ui->Command3_0, m_ui->Command3_1, m_ui->Command3_2, m_ui->Command3_3};
}

void Form_Server::WireEvents()
{
    for (int index = 0; index < static_cast<int>(m_command1.size()); ++index)
        connect(m_command1[static_cast<std::size_t>(index)], &QPushButton::clicked, this,
                [this, index] { Command1_Click(index); });
    for (int index = 0; index < static_cast<int>(m_command3.size()); ++index)
        connect(m_command3[static_cast<std::size_t>(index)], &QPushButton::clicked, this,
                [this, index] { Command3_Click(index); });
    connect(m_ui->Command2, &QPushButton::clicked, this, &Form_Server::Command2_Click);
    connect(m_ui->Command4, &QPushButton::clicked, this, &Form_Server::Command4_Click);
    connect(m_ui->MSFlexGrid1, &FlexGrid::RowColChange, this, &Form_Server::MSFlexGrid1_RowColChange);
}

// The layout's controls stay in ClientArea at their places; the menu bar goes
// above it, so at the laid-out size every control is where it always was,
// counted from the top-left of the area below the bar. When the window grows
// the list takes the extra width and height, the synopsis the extra height on
// its side, and every other control keeps its distance to its corner.
void Form_Server::BuildFrame()
{
    m_menus = new MainMenus(this);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->setMenuBar(&m_menus->Bar());
    frame->addWidget(m_ui->ClientArea);
    m_search = new MovieSearch(*m_ui->MSFlexGrid1, *m_ui->Label3, this);
    m_posterWall = new PosterWallPart(
        *m_ui->MSFlexGrid1,
        [this]() -> const CatalogConnection* {
            return m_state.CatalogConnection.isOpen() ? &m_state.CatalogConnection : nullptr;
        },
        [this] { return m_mountTable; }, this);
    // The bar sizes its corner widget by the widget's size hint, which for a
    // line edit is narrower than the field's minimum width: the field then
    // ran past the window's edge. A layout reports the larger of the two.
    auto* corner = new QWidget(&m_menus->Bar());
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 2, 0);
    cornerLayout->addWidget(&m_search->Field());
    m_menus->Bar().setCornerWidget(corner, Qt::TopRightCorner);

    QWidget& area = *m_ui->ClientArea;
    m_growth = new GrowingArea(&area, area.size());
    const unsigned right = GrowingArea::FollowRight;
    const unsigned bottomRight = GrowingArea::FollowRight | GrowingArea::FollowBottom;
    m_growth->Anchor(m_ui->MSFlexGrid1, GrowingArea::GrowWidth | GrowingArea::GrowHeight);
    // The title (the list's second column) takes the list's extra width.
    m_ui->MSFlexGrid1->SetStretchColumn(1, m_ui->MSFlexGrid1->width());
    m_growth->Anchor(m_ui->Text2_5, right | GrowingArea::GrowHeight);
    // The status line takes the extra width too: with the number shown by a
    // search, a large catalog's line is wider than its laid-out box.
    m_growth->Anchor(m_ui->Label3, GrowingArea::GrowWidth);
    // Where it is wider still, it is shortened in the middle, the count
    // shown kept in sight.
    ElidedLine::Install(*m_ui->Label3);
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ui->Text2_0, m_ui->Text2_1, m_ui->Text2_2, m_ui->Text2_3, m_ui->Text2_4, m_ui->Combo1,
             m_ui->Label2_0, m_ui->Label2_1, m_ui->Label2_2, m_ui->Label2_3, m_ui->Label2_5, m_ui->Label2_6,
             m_ui->Command1_0, m_ui->Command1_1, m_ui->Command1_2, m_ui->Command1_3, m_ui->Command1_4,
             m_ui->Command1_5, m_ui->Command2, m_ui->Image1})
        m_growth->Anchor(control, right);
    for (QWidget* control : m_command3)
        m_growth->Anchor(control, bottomRight);
    // The path boxes, their captions and 刷新 stay at the top-left corner,
    // where they are.

}

void Form_Server::FitToLaidOutArea()
{
    // Shown now, with its items in place, so that the window's first size
    // counts the bar's height.
    m_menus->Bar().setVisible(true);
    layout()->invalidate();
    layout()->activate();
    resize(minimumSize());
}

QWidget& Form_Server::ClientArea() const { return *m_ui->ClientArea; }

void Form_Server::SetCatalogFolder(const QString& folder, bool readOnly)
{
    m_programFolder = folder;
    m_readOnly = readOnly;
    setWindowTitle(QStringLiteral("%1 — %2%3")
                       .arg(m_baseTitle, QDir::toNativeSeparators(folder),
                            readOnly ? ReadOnlyFolderMark() : QString()));
    for (const int index : {0, 1, 3})
        Command3(index).setEnabled(!readOnly);
    if (!m_loaded)
        return;
    // The folder left behind keeps its catalog: nothing done from here on,
    // an undo of what was done there included, reaches it, and none of its
    // movies stays in view. The new catalog is backed up before its first
    // change, as the first one was.
    m_state.CatalogConnection = CatalogConnection();
    // A row id names a movie of one catalog only.
    m_state.CurrentRow.reset();
    m_state.CurrentName.clear();
    m_history->Clear();
    m_backupSettled = false;
    serverset::ShowNoList(*this);
    OpenCatalogFolder();
}

void Form_Server::OpenCatalogFolder()
{
    if (m_transfers->OfferAccessConversion() || OfferRestoreOfMissingCatalog())
        return;
    if (const Status started = serverset::StartUp(*this); !started)
        ReportFailedStartUp(started.failure());
}

FlexGrid& Form_Server::MSFlexGrid1() const { return *m_ui->MSFlexGrid1; }
TextLine& Form_Server::Text1(int Index) const { return arrayMember(m_text1, Index, "Text1"); }
TextBox& Form_Server::Text2(int Index) const { return arrayMember(m_text2, Index, "Text2"); }
QLabel& Form_Server::Label1(int Index) const { return arrayMember(m_label1, Index, "Label1"); }
QLabel& Form_Server::Label2(int Index) const { return arrayMember(m_label2, Index, "Label2"); }
QLabel& Form_Server::Label3() const { return *m_ui->Label3; }
ComboBox& Form_Server::Combo1() const { return *m_ui->Combo1; }
QPushButton& Form_Server::Command1(int Index) const { return arrayMember(m_command1, Index, "Command1"); }
QPushButton& Form_Server::Command2() const { return *m_ui->Command2; }
QPushButton& Form_Server::Command3(int Index) const { return arrayMember(m_command3, Index, "Command3"); }
QPushButton& Form_Server::Command4() const { return *m_ui->Command4; }
PictureBox& Form_Server::Image1() const { return *m_ui->Image1; }
OpenFileDialog& Form_Server::CommonDialog1() const { return *m_toolkit.openFile; }

int Form_Server::MsgBox(const QString& text, int style)
{
    return m_toolkit.messages->Show(this, text, style);
}

QString Form_Server::ClipboardText() const
{
    return m_toolkit.clipboard->GetText();
}

Result<QImage> Form_Server::LoadPicture(const QString& path) const
{
    return m_toolkit.pictures->LoadPicture(path, m_ui->Image1->contentsRect().size());
}

bool Form_Server::Check(const Status& status)
{
    if (!status)
        ReportFailure(status.failure());
    return status.ok();
}

void Form_Server::ReportFailure(const Failure& failure)
{
    MsgBox(FailureMessage(failure), MsgStyleOk);
}

void Form_Server::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        // The frame's size, where the platform already knows it. A place
        // remembered from the last run wins.
        const QScreen* screen = this->screen();
        if (!m_placeRemembered && screen != nullptr)
            move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(),
                                     screen->availableGeometry())
                     .topLeft());
        // The load runs once the window is on screen, so a failure at start-up
        // is shown over the window rather than instead of it.
        QMetaObject::invokeMethod(this, &Form_Server::Form_Load, Qt::QueuedConnection);
    }
}

void Form_Server::closeEvent(QCloseEvent* event)
{
    // A job that holds the catalog is stopped and waited for first: the
    // window goes once the catalog holds all of its work or none of it.
    if (m_work->Busy()) {
        event->ignore();
        if (m_work->Closing())
            return; // asked already; the window goes once the job has stopped
        if (MsgBox(m_work->StopQuestion(), MsgStyleOkCancel) != MsgAnswerOk)
            return;
        connect(m_work, &WorkGate::Idle, this, &QWidget::close, Qt::QueuedConnection);
        m_work->StopForClosing();
        return;
    }
    WindowMemory::Remember(*this, *m_ui->MSFlexGrid1);
    m_posterWall->Remember();
    QWidget::closeEvent(event);
}

void Form_Server::SetTransferDialogs(std::unique_ptr<TransferDialogs> dialogs)
{
    m_transfers->SetDialogs(std::move(dialogs));
}

void Form_Server::Reopen()
{
    Check(serverset::StartUp(*this));
}

void Form_Server::RefreshKeepingSelection(const SelectionMemory& memory)
{
    if (!Check(serverset::StartUp(*this)))
        return;
    m_selection->Restore(memory);
}

void Form_Server::ClearEntryForNew()
{
    Check(serverset::ClearEntry(*this));
    m_state.AddMode = true;
}

QStringList Form_Server::TypeChoices() const
{
    QStringList types;
    for (int index = 0; index < Combo1().ListCount(); ++index)
        types.append(Combo1().itemText(index));
    return types;
}

void Form_Server::SetBatchDialogs(std::unique_ptr<BatchDialogs> dialogs)
{
    m_batch->SetDialogs(std::move(dialogs));
}

void Form_Server::ChangeSelectedMovies()
{
    m_batch->ChangeSelectedMovies();
}

void Form_Server::DeleteSelectedMovies()
{
    m_batch->DeleteSelectedMovies();
}

void Form_Server::ManageTypes()
{
    m_batch->ManageTypes();
}

bool Form_Server::RefuseWhileBusy(const QString& wanted)
{
    if (!m_work->Busy())
        return false;
    MsgBox(m_work->RefusedText(wanted), MsgStyleOk);
    return true;
}

void Form_Server::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    OpenCatalogFolder();
}

void Form_Server::MSFlexGrid1_RowColChange()
{
    Check(serverset::SelectMovie(*this));
}

} // namespace selvaro
