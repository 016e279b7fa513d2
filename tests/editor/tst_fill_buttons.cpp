// The small buttons beside the entry boxes and the picture preview, driven
// through the real window with a scripted clipboard and open-file dialog, and
// a mount table of the test's own standing in for this machine's mounts.
#include "tests/editor/EditorFixture.h"
#include "tests/support/TestFiles.h"
#include "editor/serverset.h"
#include "toolkit/PictureBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextLine.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QSemaphore>

#include <cstdlib>
#include <sys/stat.h>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

const QString PictureNotFound = QStringLiteral("文件没有找到,请检查[图片网络路经]与[图片文件]");

// Marks the columns where no dialog was shown, or where it was cancelled.
const QString NoDialog = QStringLiteral("<no dialog>");

// A GIF of one red pixel: Qt reads GIF but does not write it.
const QByteArray RedGif = QByteArray::fromHex("474946383961010001008000"
                                              "00ff0000000000"
                                              "2c00000000010001000002024401003b");

// A folder of pictures and two shares, //srv/pic and //srv/mov, "mounted"
// from folders inside it.
class PictureShares
{
public:
    // Builds the whole tree inside the temporary folder. Each step folds its success into m_ok, so
    // one failure makes IsValid false and the test stops at its QVERIFY. Once m_ok is false, the
    // && short-circuits and the later writes and saves are skipped.
    PictureShares()
    {
        const QDir root(m_dir.path());
        root.mkdir(QStringLiteral("pic"));
        root.mkdir(QStringLiteral("mov"));
        // A folder whose name ends in .jpg, so its name alone looks like a picture. dialogFolder
        // uses it as a folder inside the share, and preview expects it to be refused.
        root.mkdir(QStringLiteral("pic/sub.jpg"));
        write(QStringLiteral("pic/red.gif"), RedGif);
        save(QStringLiteral("pic/white.png"), Qt::white, "PNG");
        save(QStringLiteral("pic/blue.png"), Qt::blue, "PNG");
        save(QStringLiteral("pic/green.bmp"), Qt::green, "BMP");
        save(QStringLiteral("pic/yellow.jpg"), Qt::yellow, "JPEG");
        write(QStringLiteral("pic/notapicture.jpg"), "this is no picture\n");
        // Bytes from test::PngHeader for a 50000 by 50000 picture. The "too large" preview row
        // expects the refusal message to quote that size.
        write(QStringLiteral("pic/huge.png"), test::PngHeader(50000, 50000));
        // mkfifo returns 0 on success. The FIFO and the socket below carry a .jpg name, so only
        // their file type can set them apart from pictures.
        m_ok = m_ok && ::mkfifo(QFile::encodeName(Path(QStringLiteral("pic/fifo.jpg"))).constData(), 0600) == 0;
        m_ok = m_ok && test::BindSocket(Path(QStringLiteral("pic/socket.jpg")));
        // Each line of the table gives a source, a mount point, a type, options and two numbers.
        // %1 becomes the temporary folder, so //srv/pic maps to <temp>/pic and //srv/mov to
        // <temp>/mov.
        write(QStringLiteral("mounts"), QStringLiteral("//srv/pic %1/pic cifs rw 0 0\n//srv/mov %1/mov cifs rw 0 0\n")
                                            .arg(m_dir.path())
                                            .toUtf8());
    }

    // True only if the temporary folder was created and every folder, file, FIFO and socket above
    // was made.
    bool IsValid() const { return m_dir.isValid() && m_ok; }
    QString Path(const QString& name = QString()) const
    {
        // With no name, this returns the temporary folder itself. Otherwise it returns the name
        // joined below it, e.g. Path("pic/red.gif") gives <temp>/pic/red.gif.
        return name.isEmpty() ? m_dir.path() : QDir(m_dir.path()).filePath(name);
    }
    // WindowOnShares::Open hands this file to the form through SetMountTable.
    QString MountTable() const { return Path(QStringLiteral("mounts")); }

private:
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(Path(name));
        // Fails when the file cannot be opened or when fewer bytes are written than given. After
        // an earlier failure, the file is not even opened.
        m_ok = m_ok && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    void save(const QString& name, const QColor& colour, const char* format)
    {
        // A 64 by 48 picture of one colour, so the middle pixel that previewColour reads back is
        // that colour, within closeTo's tolerance for JPEG.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        m_ok = m_ok && image.save(Path(name), format);
    }

    // Removed with all its contents when PictureShares is destroyed, as QTemporaryDir does by
    // default.
    QTemporaryDir m_dir;
    bool m_ok = true;
};

// The window on an empty catalog, with the shares' mount table standing in for
// this machine's mounts.
struct WindowOnShares
{
    // Members are built in declaration order, so the shares and the catalog folder exist before
    // window is built from folder.Path().
    PictureShares shares;
    ProgramFolder folder;
    EditorWindow window{folder.Path()};

    bool Open()
    {
        // Fails early if the shares or the empty catalog could not be made, before any window is
        // opened.
        if (!shares.IsValid() || !folder.AddMovies({}))
            return false;
        // The test's mount table is set before the window opens, so lookups of share paths go
        // through it and not this machine's mounts.
        window.form.SetMountTable(shares.MountTable());
        return window.Open();
    }
};

// The preview's colour in its middle, or an invalid colour without a picture.
QColor previewColour(const PictureBox& box)
{
    const QImage picture = box.Picture();
    if (picture.isNull())
        return {};
    // Samples the middle pixel, away from edges where scaling can blend colours. E.g. a preview
    // 113 wide and 113 high is read at (56, 56).
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

bool closeTo(const QColor& a, const QColor& b)
{
    constexpr int tolerance = 24; // JPEG is lossy
    // Both colours must be valid, so an empty preview never matches. E.g. (255, 255, 0) against
    // (240, 250, 20) differs by 15, 5 and 20, all within 24, so it passes; a difference of 25 in
    // any channel fails.
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance
        && std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A loader that holds each load until the test lets it go, as a slow file
// would.
class HeldLoader final : public PictureLoader
{
public:
    // Released once per call as soon as a load begins. The test waits on it to know the load has
    // started, and checks it at the end to see that no second load began.
    QSemaphore started;
    // Each load blocks on this until the test releases it once.
    QSemaphore release;

    // If the load ran inside the click on the test's own thread, acquire would wait forever,
    // because the test releases only after the click returns. previewOffTheWindowThread therefore
    // can only pass when the load runs elsewhere.
    Result<QImage> LoadPicture(const QString& path, const QSize& fitInto) override
    {
        started.release();
        release.acquire();
        // Once let go, the work is handed to the ordinary file loader, so the picture or error is
        // the same as without the hold.
        return m_files.LoadPicture(path, fitInto);
    }

private:
    ImageFileLoader m_files;
};

} // namespace

// Each slot with a _data partner runs once per row added there, and QFETCH reads that row's
// columns.
class FillButtonsTest : public QObject
{
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void dialogFolder_data();
    void dialogFolder();
    void preview_data();
    void preview();
    void largePicture();
    void pickSpecialFile_data();
    void pickSpecialFile();
    void previewOffTheWindowThread();
};

void FillButtonsTest::fill_data()
{
    // index picks the Command1 button that is clicked and the Text2 box whose text is checked.
    // pictureFolder and movieFolder go into Text1(1) and Text1(2).
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("pictureFolder");
    QTest::addColumn<QString>("movieFolder");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("picked"); // the dialog's answer; NoDialog: cancelled
    QTest::addColumn<QString>("after");

    // As written in C++ these are \\srv\pic and \\srv\mov: the shares of the mount table, spelt
    // with backslashes.
    const QString pic = QStringLiteral("\\\\srv\\pic");
    const QString mov = QStringLiteral("\\\\srv\\mov");
    // A clipboard text that only the pasting rows could place in a box. The rows for other buttons
    // expect it nowhere.
    const QString clip = QStringLiteral("不该用到的剪贴板");

    QTest::newRow("movie file into an empty box")
        << 0 << pic << mov << QString() << clip << QStringLiteral("/mnt/mov/a.avi") << QStringLiteral("\\\\srv\\mov\\a.avi");
    QTest::newRow("a second movie file")
        << 0 << pic << mov << QStringLiteral("\\\\srv\\mov\\a.avi") << clip << QStringLiteral("/mnt/mov/b.avi")
        << QStringLiteral("\\\\srv\\mov\\a.avi;\\\\srv\\mov\\b.avi");
    // Only the picked file's name is joined to the folder setting, with a backslash, whatever
    // folder it was picked from: \\srv\mov plus 电影 1.mkv.
    QTest::newRow("movie file picked elsewhere: only its name counts")
        << 0 << pic << mov << QString() << clip << QStringLiteral("/home/op/下载/电影 1.mkv")
        << QStringLiteral("\\\\srv\\mov\\电影 1.mkv");
    // A folder setting with forward slashes is still joined with a backslash, giving
    // /srv/movies\a.avi.
    QTest::newRow("movie file in a local folder")
        << 0 << pic << QStringLiteral("/srv/movies") << QString() << clip << QStringLiteral("/srv/movies/a.avi")
        << QStringLiteral("/srv/movies\\a.avi");
    QTest::newRow("movie file, cancelled, empty box") << 0 << pic << mov << QString() << clip << NoDialog << QString();
    QTest::newRow("movie file, cancelled, box kept")
        << 0 << pic << mov << QStringLiteral("\\\\srv\\mov\\a.avi") << clip << NoDialog
        << QStringLiteral("\\\\srv\\mov\\a.avi");
    QTest::newRow("picture replaced, not appended")
        << 3 << pic << mov << QStringLiteral("\\\\srv\\pic\\x.jpg") << clip << QStringLiteral("/mnt/pic/x.jpg")
        << QStringLiteral("\\\\srv\\pic\\x.jpg");
    QTest::newRow("picture in a local folder")
        << 3 << QStringLiteral("/srv/pics") << mov << QString() << clip << QStringLiteral("/srv/pics/海报.jpg")
        << QStringLiteral("/srv/pics\\海报.jpg");
    QTest::newRow("picture, cancelled")
        << 3 << pic << mov << QStringLiteral("\\\\srv\\pic\\old.jpg") << clip << NoDialog
        << QStringLiteral("\\\\srv\\pic\\old.jpg");
    QTest::newRow("paste title") << 1 << pic << mov << QStringLiteral("旧片名") << QStringLiteral("剪贴板里的片名")
                                 << NoDialog << QStringLiteral("剪贴板里的片名");
    // An empty clipboard clears the box instead of keeping the old text.
    QTest::newRow("paste actors, empty clipboard")
        << 2 << pic << mov << QStringLiteral("旧演员") << QString() << NoDialog << QString();
    // The clipboard text is stored as it is, with its CR LF and trailing space.
    QTest::newRow("paste synopsis of several lines")
        << 5 << pic << mov << QStringLiteral("旧简介") << QStringLiteral("第一行\r\n第二行 ") << NoDialog
        << QStringLiteral("第一行\r\n第二行 ");
    // Text2 is the box's text before the click. The expected date is computed here, before the
    // click.
    QTest::newRow("today's date") << 4 << pic << mov << QStringLiteral("Text2") << clip << NoDialog
                                  << serverset::TodayText();
}

// Each button fills its own box only; none shows a message or touches
// another box.
void FillButtonsTest::fill()
{
    QFETCH(int, index);
    QFETCH(QString, pictureFolder);
    QFETCH(QString, movieFolder);
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(QString, picked);
    QFETCH(QString, after);

    ProgramFolder folder;
    QVERIFY(folder.AddMovies({}));
    EditorWindow window(folder.Path());
    // An empty catalog, so the boxes hold only what the test writes into them.
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    // Messages from opening the window are cleared, so the check after the click sees only what
    // the button caused.
    window.kit.messages->ClearHistory();
    // A distinct text for each position i, which is compared with box i after the click. A button
    // writing into the wrong box would therefore show up as a difference.
    const QStringList others = {QStringLiteral("a;b"), QStringLiteral("片名"), QStringLiteral("演员"),
                                QStringLiteral("图片"), QStringLiteral("2001-02-03"), QStringLiteral("简介")};
    SetEntryTexts(form, others);
    form.Text2(index).SetText(before);
    form.Text1(1).SetText(pictureFolder);
    form.Text1(2).SetText(movieFolder);
    window.kit.clipboard->SetText(clipboard);
    // One answer is queued for the dialog in every row, even for buttons that must not open it.
    // InitDirsShown then tells whether the dialog appeared.
    if (picked != NoDialog)
        window.kit.openFile->QueueFile(picked);
    else
        window.kit.openFile->QueueCancel();

    QTest::mouseClick(&form.Command1(index), Qt::LeftButton);

    QStringList expected = others;
    expected[index] = after;
    // Only the clicked button's own box may differ from others.
    QCOMPARE(EntryTexts(form), expected);
    QVERIFY(window.kit.messages->History().isEmpty());
    // The folder settings are read by the pick-file buttons but must come out unchanged.
    QCOMPARE(form.Text1(1).Text(), pictureFolder);
    QCOMPARE(form.Text1(2).Text(), movieFolder);
    // Only the two pick-file buttons open the dialog.
    QCOMPARE(window.kit.openFile->InitDirsShown().size(), index == 0 || index == 3 ? 1 : 0);
    // Also checks the shape of the date, which equality with TodayText alone does not.
    if (index == 4)
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(form.Text2(4).Text()).hasMatch());
}

void FillButtonsTest::dialogFolder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("folderSetting");
    // Relative values are resolved under the shares' folder, so "mov" becomes <temp>/mov, the
    // mount point of //srv/mov. Absolute values are used as written.
    QTest::addColumn<QString>("opensIn"); // below the test's folder when relative; empty: the dialog's own choice

    QTest::newRow("movies on the mounted share") << 0 << QStringLiteral("\\\\srv\\mov") << QStringLiteral("mov");
    // Shares are matched regardless of case: \\SRV\Pic opens in the folder mounted from //srv/pic.
    QTest::newRow("pictures on the mounted share, names in other case")
        << 3 << QStringLiteral("\\\\SRV\\Pic") << QStringLiteral("pic");
    QTest::newRow("folder inside the share") << 3 << QStringLiteral("\\\\srv\\pic\\sub.jpg")
                                             << QStringLiteral("pic/sub.jpg");
    QTest::newRow("local folder") << 3 << QStringLiteral("/srv/pics") << QStringLiteral("/srv/pics");
    // Backslashes in a local setting become slashes for the dialog, so /srv\movies opens in
    // /srv/movies.
    QTest::newRow("local folder written with backslashes")
        << 0 << QStringLiteral("/srv\\movies") << QStringLiteral("/srv/movies");
    // When the setting cannot be placed on this machine, the dialog is expected to get an empty
    // folder.
    QTest::newRow("share not mounted") << 0 << QStringLiteral("\\\\other\\mov") << QString();
    QTest::newRow("drive letter") << 3 << QStringLiteral("D:\\pic") << QString();
    QTest::newRow("no folder") << 3 << QString() << QString();
}

// The pick-file dialog opens where the folder setting's files are on this
// machine; the stored text is composed from the setting all the same.
void FillButtonsTest::dialogFolder()
{
    QFETCH(int, index);
    QFETCH(QString, folderSetting);
    QFETCH(QString, opensIn);

    WindowOnShares setup;
    QVERIFY(setup.Open());
    const PictureShares& shares = setup.shares;
    EditorWindow& window = setup.window;
    Form_Server& form = window.form;
    // Command1(0) takes its folder from Text1(2), the movie folder setting; Command1(3) takes it
    // from Text1(1), the picture folder setting.
    form.Text1(index == 0 ? 2 : 1).SetText(folderSetting);
    // Whatever folder the dialog opens in, it answers red.gif, so the stored text shows how the
    // file name is joined to the setting.
    window.kit.openFile->QueueFile(shares.Path(QStringLiteral("pic/red.gif")));

    QTest::mouseClick(&form.Command1(index), Qt::LeftButton);

    // E.g. "pic/sub.jpg" becomes <temp>/pic/sub.jpg, while "/srv/pics" and the empty string are
    // kept as they are.
    const QString expected = opensIn.isEmpty() || opensIn.startsWith(QLatin1Char('/')) ? opensIn : shares.Path(opensIn);
    QCOMPARE(window.kit.openFile->InitDirsShown(), QStringList{expected});
    // Even where the dialog's folder was unknown, the stored text is the setting plus \red.gif,
    // e.g. \\SRV\Pic\red.gif or D:\pic\red.gif.
    QCOMPARE(form.Text2(index).Text(), folderSetting + QStringLiteral("\\red.gif"));
}

void FillButtonsTest::preview_data()
{
    // Each stored path goes into the picture box Text2(3) before 测试图片 is clicked.
    QTest::addColumn<QString>("stored"); // "%1" stands for the test's folder
    QTest::addColumn<QColor>("shown");   // invalid: the previous picture stays
    QTest::addColumn<QString>("message"); // a regular expression; empty: none
    QTest::addColumn<bool>("boxEmptied");

    const QColor kept;
    QTest::newRow("GIF on the mounted share") << QStringLiteral("\\\\srv\\pic\\red.gif") << QColor(Qt::red)
                                              << QString() << false;
    QTest::newRow("JPEG, share named in other case")
        << QStringLiteral("\\\\SRV\\PIC\\yellow.jpg") << QColor(Qt::yellow) << QString() << false;
    QTest::newRow("PNG at a local path") << QStringLiteral("%1/pic/blue.png") << QColor(Qt::blue) << QString() << false;
    QTest::newRow("BMP in a local folder joined with a backslash")
        << QStringLiteral("%1/pic\\green.bmp") << QColor(Qt::green) << QString() << false;

    // Escaped so that the brackets and punctuation in the message match literally instead of
    // acting as regular-expression syntax.
    const QString notFound = QRegularExpression::escape(PictureNotFound);
    // Only the rows where no file is found expect the box emptied. Every other failure keeps the
    // stored text.
    QTest::newRow("missing file") << QStringLiteral("\\\\srv\\pic\\none.jpg") << kept << notFound << true;
    QTest::newRow("missing local file") << QStringLiteral("%1/pic/none.jpg") << kept << notFound << true;
    QTest::newRow("share not mounted") << QStringLiteral("\\\\other\\pic\\red.gif") << kept << notFound << true;
    QTest::newRow("drive letter") << QStringLiteral("C:\\pic\\red.gif") << kept << notFound << true;
    // An empty picture box also counts as not found.
    QTest::newRow("empty picture box") << QString() << kept << notFound << true;
    // Any other error: its number, then at once its description.
    QTest::newRow("no picture") << QStringLiteral("\\\\srv\\pic\\notapicture.jpg") << kept
                                << QStringLiteral("^481[^\\d\\s].*notapicture\\.jpg") << false;
    // Since a digit may not follow, a longer number such as 750 would not match.
    QTest::newRow("a folder") << QStringLiteral("\\\\srv\\pic\\sub.jpg") << kept << QStringLiteral("^75[^\\d\\s]")
                              << false;
    // Refused at once, never opened in a way that waits.
    QTest::newRow("a FIFO") << QStringLiteral("\\\\srv\\pic\\fifo.jpg") << kept
                            << QStringLiteral("^75[^\\d\\s].*fifo\\.jpg.*命名管道") << false;
    QTest::newRow("a socket") << QStringLiteral("%1/pic/socket.jpg") << kept << QStringLiteral("^75[^\\d\\s].*套接字")
                              << false;
    // A device outside the test's folder, given as an absolute path.
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << kept << QStringLiteral("^75[^\\d\\s].*字符设备") << false;
    // Here only a leading 7 is required, together with the declared size 50000×50000 later in the
    // text.
    QTest::newRow("too large, refused by its size")
        << QStringLiteral("\\\\srv\\pic\\huge.png") << kept << QStringLiteral("^7[^\\d\\s].*50000×50000") << false;
}

// "测试图片" shows a good picture; a bad one leaves the previous picture and
// says why.
void FillButtonsTest::preview()
{
    QFETCH(QString, stored);
    QFETCH(QColor, shown);
    QFETCH(QString, message);
    QFETCH(bool, boxEmptied);

    WindowOnShares setup;
    QVERIFY(setup.Open());
    const PictureShares& shares = setup.shares;
    EditorWindow& window = setup.window;
    Form_Server& form = window.form;

    // A picture already in the preview.
    form.Text2(3).SetText(shares.Path(QStringLiteral("pic/white.png")));
    QTest::mouseClick(&form.Command2(), Qt::LeftButton);
    QVERIFY(WaitForPreview(form));
    QCOMPARE(previewColour(form.Image1()), QColor(Qt::white));
    // The white picture is kept so that failing rows can check the preview did not change. Its
    // size must already fill the preview's contents area, as for every loaded picture.
    const QImage before = form.Image1().Picture();
    QCOMPARE(before.size(), form.Image1().contentsRect().size());
    window.kit.messages->ClearHistory();

    // arg is applied only where %1 appears, because QString::arg warns on a string without a
    // placeholder. E.g. %1/pic/blue.png becomes <temp>/pic/blue.png.
    const QString path = stored.contains(QStringLiteral("%1")) ? stored.arg(shares.Path()) : stored;
    form.Text2(3).SetText(path);
    QTest::mouseClick(&form.Command2(), Qt::LeftButton);
    // Waited for on failing rows as well, before the messages are read.
    QVERIFY(WaitForPreview(form));

    const QList<ScriptedMessageBox::Shown>& messages = window.kit.messages->History();
    if (message.isEmpty()) {
        // On failure this prints the first unexpected message. value(0) gives an empty entry when
        // there is none.
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
    } else {
        // A failure shows exactly one message, with the OK-only style.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].style, MsgStyleOk);
        QVERIFY2(QRegularExpression(message).match(messages[0].text).hasMatch(), qPrintable(messages[0].text));
    }
    // The comparison is with the path after %1 was replaced, not with the row's text.
    QCOMPARE(form.Text2(3).Text(), boxEmptied ? QString() : path);
    if (shown.isValid()) {
        // When the colour is not close enough, the actual colour's name, e.g. #0000ff, is printed.
        QVERIFY2(closeTo(previewColour(form.Image1()), shown), qPrintable(previewColour(form.Image1()).name()));
        QCOMPARE(form.Image1().Picture().size(), form.Image1().contentsRect().size());
    } else {
        // QImage equality compares size, format and pixels, so the preview must keep exactly the
        // white picture.
        QCOMPARE(form.Image1().Picture(), before);
    }
}

// A camera-sized picture is decoded straight to the preview's size.
void FillButtonsTest::largePicture()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A 6000 by 4000 picture, saved as JPEG in a folder of its own. The copy in memory is dropped
    // before the window opens.
    QImage large(6000, 4000, QImage::Format_RGB32);
    large.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("large.jpg"));
    QVERIFY(large.save(path, "JPEG"));
    large = QImage();

    ProgramFolder folder;
    QVERIFY(folder.AddMovies({}));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    window.kit.messages->ClearHistory();
    form.Text2(3).SetText(path);

    QTest::mouseClick(&form.Command2(), Qt::LeftButton);
    QVERIFY(WaitForPreview(form));

    QVERIFY(window.kit.messages->History().isEmpty());
    // The preview holds a picture exactly the size of its contents area, not 6000 by 4000.
    QCOMPARE(form.Image1().Picture().size(), form.Image1().contentsRect().size());
    QVERIFY(closeTo(previewColour(form.Image1()), QColor(Qt::blue)));
}

void FillButtonsTest::pickSpecialFile_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("picked"); // below the shares' folder, or absolute
    // A word that the refusal message must contain.
    QTest::addColumn<QString>("kind");

    QTest::newRow("movie file: a FIFO") << 0 << QStringLiteral("pic/fifo.jpg") << QStringLiteral("命名管道");
    QTest::newRow("picture: a FIFO") << 3 << QStringLiteral("pic/fifo.jpg") << QStringLiteral("命名管道");
    QTest::newRow("picture: a socket") << 3 << QStringLiteral("pic/socket.jpg") << QStringLiteral("套接字");
    QTest::newRow("movie file: a device") << 0 << QStringLiteral("/dev/zero") << QStringLiteral("字符设备");
}

// A FIFO, socket or device named in the pick-file dialog is refused with a
// message; the box keeps its text.
void FillButtonsTest::pickSpecialFile()
{
    QFETCH(int, index);
    QFETCH(QString, picked);
    QFETCH(QString, kind);

    WindowOnShares setup;
    QVERIFY(setup.Open());
    Form_Server& form = setup.window.form;
    ScriptedMessageBox& messages = *setup.window.kit.messages;
    messages.ClearHistory();
    form.Text2(index).SetText(QStringLiteral("原来的文本"));
    // Relative names are taken under the shares' folder, and /dev/zero is used as given.
    setup.window.kit.openFile->QueueFile(picked.startsWith(QLatin1Char('/')) ? picked : setup.shares.Path(picked));

    QTest::mouseClick(&form.Command1(index), Qt::LeftButton);

    QCOMPARE(messages.History().size(), 1);
    const QString text = messages.History().first().text;
    // The text must begin with this error line, including its line break, and name the kind of
    // file somewhere after it.
    QVERIFY2(text.startsWith(QStringLiteral("错误号：75\n")) && text.contains(kind), qPrintable(text));
    // The refused file leaves the box's earlier text in place.
    QCOMPARE(form.Text2(index).Text(), QStringLiteral("原来的文本"));
}

// While a picture loads the window goes on working: other buttons answer,
// a second click of "测试图片" starts nothing, and the picture is shown once
// it has loaded.
void FillButtonsTest::previewOffTheWindowThread()
{
    PictureShares shares;
    QVERIFY(shares.IsValid());
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({}));
    // The form is built here by hand so that HeldLoader can replace the toolkit's picture loader
    // before the form receives it. kit is still used afterwards for its clipboard and messages.
    ScriptedToolkit kit;
    Toolkit toolkit = kit.Take();
    const auto held = std::make_shared<HeldLoader>();
    toolkit.pictures = held;
    Form_Server form(folder.Path(), std::move(toolkit));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Form_Load is called by the test itself once the window is shown.
    form.Form_Load();
    kit.messages->ClearHistory();
    form.Text2(3).SetText(shares.Path(QStringLiteral("pic/blue.png")));

    QTest::mouseClick(&form.Command2(), Qt::LeftButton);
    // Waits up to 30 seconds for the held load to begin. tryAcquire returns false on timeout, so
    // the test fails instead of hanging.
    QVERIFY(held->started.tryAcquire(1, 30'000));
    QVERIFY(form.PictureLoading());
    // While a load is held, 测试图片 is disabled.
    QVERIFY(!form.Command2().isEnabled());
    kit.clipboard->SetText(QStringLiteral("加载时贴上的片名"));
    // This paste can only take effect if the held load is not blocking this thread.
    QTest::mouseClick(&form.Command1(1), Qt::LeftButton);
    QCOMPARE(form.Text2(1).Text(), QStringLiteral("加载时贴上的片名"));
    // Called directly because a disabled button ignores mouse clicks, so only the handler's own
    // check can be tested this way.
    form.Command2_Click(); // ignored while the first load runs
    // Nothing is shown yet, because the first load is still held.
    QVERIFY(!form.Image1().HasPicture());

    held->release.release();
    QVERIFY(WaitForPreview(form));
    QVERIFY(form.Command2().isEnabled());
    QVERIFY(kit.messages->History().isEmpty());
    QVERIFY(closeTo(previewColour(form.Image1()), QColor(Qt::blue)));
    // The first load released started once and tryAcquire took it back. A second load would have
    // left it at 1.
    QCOMPARE(held->started.available(), 0); // no second load was started
}

QTEST_MAIN(FillButtonsTest)
#include "tst_fill_buttons.moc"
