// 工具 → 补全图片… on the real window, headless, with real videos made by
// ffmpeg and the real reader program: pictures only for the movies without
// one, files written into the picture folder and never over an existing
// one, one undo step that removes only those files, and a closed preview
// that writes nothing.
#include "editor/MainMenus.h"
#include "editor/pictures/MovieFrameItem.h"
#include "editor/pictures/PictureDialogs.h"
#include "editor/pictures/PictureItems.h"
#include "longwork/WorkGate.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/TestVideos.h"
#include "toolkit/TextBox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

// Answers the preview: every frame checked, or the dialog closed.
class ScriptedPictureDialogs final : public PictureDialogs
{
public:
    std::optional<std::vector<std::size_t>> Preview(QWidget*, const std::vector<ProposedPicture>& proposals) override
    {
        shown = proposals;
        for (ProposedPicture& proposal : shown)
            proposal.jpeg = proposal.jpeg.isEmpty() ? QByteArray() : QByteArray("frame");
        ++previews;
        if (!write)
            return std::nullopt;
        std::vector<std::size_t> all;
        for (std::size_t i = 0; i < proposals.size(); ++i)
            all.push_back(i);
        return all;
    }

    bool write = true;
    int previews = 0;
    std::vector<ProposedPicture> shown;
};

const QByteArray Theirs = "a poster the operator put there";

} // namespace

class PictureWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<EditorWindow> m_window;
    ScriptedPictureDialogs* m_dialogs = nullptr;
    QString m_movies;
    QString m_pictures;

    QString stored(const QString& folder, const QString& name) const { return folder + QLatin1Char('\\') + name; }
    QStringList pictureFiles() const { return QDir(m_pictures).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Each movie's title and picture path, in row order.
    QList<QStringList> pages() const
    {
        return test::readRows(m_folder->CatalogPath(), QStringLiteral("SELECT name, page FROM mov ORDER BY rowid"));
    }
    bool hasMessage(const QString& text) const
    {
        for (const QString& shown : MessageTexts(*m_window->kit.messages))
            if (shown.contains(text))
                return true;
        return false;
    }
    void fill()
    {
        QAction* item = MenuItem(m_window->form, MainMenus::Name::Tools, QStringLiteral("补全图片"));
        QVERIFY(item);
        item->trigger();
    }

private slots:
    void initTestCase()
    {
        if (test::FfmpegProgram().isEmpty())
            QSKIP("Debian's ffmpeg program is not installed (scripts/install-deps.sh installs it)");
    }

    // Four movies: 英雄 without a picture while 英雄.jpg, the operator's,
    // already lies in the picture folder; one with a picture; one whose
    // file is no video; one more without a picture.
    void init()
    {
        m_folder = std::make_unique<ProgramFolder>();
        QVERIFY(m_folder->IsValid());
        m_movies = QDir(m_folder->Path()).filePath(QStringLiteral("movies"));
        m_pictures = QDir(m_folder->Path()).filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(m_movies) && QDir().mkpath(m_pictures));
        const QString video = QDir(m_movies).filePath(QStringLiteral("hero.mp4"));
        const QString error = test::MakeTestVideo(video, test::TestVideoKinds().front(), 3);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(QFile::copy(video, QDir(m_movies).filePath(QStringLiteral("other.mp4"))));
        QVERIFY(m_folder->WriteFile(QStringLiteral("movies/noise.avi"), QByteArray(50000, 'x')));
        QVERIFY(m_folder->WriteFile(QStringLiteral("pictures/英雄.jpg"), Theirs));
        const auto movie = [&](const QString& title, const QString& file, const QString& page) {
            MovieRecord record = Movie(QStringLiteral("动作"), title, QStringLiteral("2024-01-08"));
            record.ul = stored(m_movies, file);
            record.page = page;
            return record;
        };
        QVERIFY(m_folder->AddMovies({movie(QStringLiteral("英雄"), QStringLiteral("hero.mp4"), {}),
                                     movie(QStringLiteral("有图"), QStringLiteral("other.mp4"),
                                           stored(m_pictures, QStringLiteral("英雄.jpg"))),
                                     movie(QStringLiteral("噪声"), QStringLiteral("noise.avi"), {}),
                                     movie(QStringLiteral("A/B: C?"), QStringLiteral("other.mp4"), {})})
                    .ok());
        QVERIFY(m_folder->WriteSettingsFile(
            QStringLiteral("[设置]\r\nimagenetpath=%1\r\nmovesnetpath=%2\r\n").arg(m_pictures, m_movies)));
        m_window = std::make_unique<EditorWindow>(m_folder->Path());
        auto* part = m_window->form.findChild<PictureItems*>();
        QVERIFY(part);
        auto dialogs = std::make_unique<ScriptedPictureDialogs>();
        m_dialogs = dialogs.get();
        part->SetDialogs(std::move(dialogs));
        VideoReadOptions options;
        options.program = QStringLiteral(SELVARO_VIDEO_READER);
        part->SetReadOptions(options);
        auto* frame = m_window->form.findChild<MovieFrameItem*>();
        QVERIFY(frame);
        frame->SetReadOptions(options);
        QVERIFY(m_window->Open());
    }

    void cleanup()
    {
        m_window.reset();
        m_folder.reset();
    }

    void fillsMissingAndUndoes()
    {
        const QList<QStringList> before = pages();
        fill();
        QTRY_VERIFY_WITH_TIMEOUT(hasMessage(QStringLiteral("已给")), 60000);
        QTRY_VERIFY(!m_window->form.Work().Busy());
        // The preview offered the three without a picture; the noise has no frame and says why.
        QCOMPARE(m_dialogs->previews, 1);
        QCOMPARE(int(m_dialogs->shown.size()), 3);
        QVERIFY(m_dialogs->shown[1].jpeg.isEmpty());
        QVERIFY(m_dialogs->shown[1].why.contains(QStringLiteral("错误 ")));
        QVERIFY(!m_dialogs->shown[0].thumbnail.isNull());
        QVERIFY(m_dialogs->shown[0].media.contains(QStringLiteral("h264")));

        // The operator's 英雄.jpg stays as it was; the new files are real JPEGs.
        QCOMPARE(pictureFiles(), (QStringList{QStringLiteral("A B C.jpg"), QStringLiteral("英雄 (2).jpg"),
                                              QStringLiteral("英雄.jpg")}));
        QFile theirs(QDir(m_pictures).filePath(QStringLiteral("英雄.jpg")));
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), Theirs);
        QCOMPARE(QImageReader(QDir(m_pictures).filePath(QStringLiteral("英雄 (2).jpg"))).format(), QByteArray("jpeg"));

        const QList<QStringList> after = pages();
        QList<QStringList> expected = before;
        expected[0][1] = stored(m_pictures, QStringLiteral("英雄 (2).jpg"));
        expected[3][1] = stored(m_pictures, QStringLiteral("A B C.jpg"));
        QCOMPARE(after, expected);

        // One undo step: the paths back, only the files written gone.
        QAction* undo = MenuItem(m_window->form, MainMenus::Name::Edit, QStringLiteral("撤销"));
        QVERIFY(undo && undo->isEnabled());
        undo->trigger();
        QTRY_COMPARE(pages(), before);
        QTRY_COMPARE(pictureFiles(), QStringList{QStringLiteral("英雄.jpg")});
        MenuItem(m_window->form, MainMenus::Name::Edit, QStringLiteral("重做"))->trigger();
        QTRY_COMPARE(pages(), after);
        QTRY_COMPARE(pictureFiles().size(), 3);
    }

    void closedPreviewWritesNothing()
    {
        m_dialogs->write = false;
        const QList<QStringList> before = pages();
        fill();
        QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->previews == 1, 60000);
        QTRY_VERIFY(!m_window->form.Work().Busy());
        QCOMPARE(pages(), before);
        QCOMPARE(pictureFiles(), QStringList{QStringLiteral("英雄.jpg")});
        QVERIFY(!MenuItem(m_window->form, MainMenus::Name::Edit, QStringLiteral("撤销"))->isEnabled());
    }

    // Cancelled while a reader gives no answer (a share that stopped
    // answering): no preview, no file, the catalog as it was.
    void cancelWritesNothing()
    {
        QVERIFY(m_folder->WriteFile(QStringLiteral("movies/hero.mp4"), "sleep"));
        VideoReadOptions options;
        options.program = QStringLiteral(SELVARO_SCRIPTED_READER);
        m_window->form.findChild<PictureItems*>()->SetReadOptions(options);
        const QList<QStringList> before = pages();
        fill();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->form.findChild<QProgressDialog*>() != nullptr, 10000);
        QVERIFY(m_window->form.Work().Busy());
        // As the operator clicks 取消.
        QPushButton* cancel = m_window->form.findChild<QProgressDialog*>()->findChild<QPushButton*>();
        QVERIFY(cancel);
        cancel->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->form.Work().Busy(), 10000);
        QCOMPARE(m_dialogs->previews, 0);
        QCOMPARE(pages(), before);
        QCOMPARE(pictureFiles(), QStringList{QStringLiteral("英雄.jpg")});
        QCOMPARE(MessageTexts(*m_window->kit.messages), QStringList());
    }

    // 从视频截图 for the movie in the entry boxes: a new file beside the
    // operator's, its path in the picture box, what the file holds as its
    // tooltip; a file that is no video gives a numbered reason and no file.
    void frameForOneMovie_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("message");
        QTest::newRow("video") << QStringLiteral("英雄") << QStringLiteral("英雄 (2).jpg") << QString();
        QTest::newRow("no video") << QStringLiteral("噪声") << QString() << QStringLiteral("1601");
    }
    void frameForOneMovie()
    {
        QFETCH(QString, title);
        QFETCH(QString, picture);
        QFETCH(QString, message);
        Form_Server& form = m_window->form;
        QVERIFY(ClickMovie(form, title));
        auto* frame = form.findChild<MovieFrameItem*>();
        QSignalSpy done(frame, &MovieFrameItem::Done);
        QAction* item = MenuItem(form, MainMenus::Name::Tools, QStringLiteral("从视频截图"));
        QVERIFY(item);
        item->trigger();
        QVERIFY(done.wait(60000));
        if (picture.isEmpty()) {
            QCOMPARE(form.Text2(3).Text(), QString());
            QCOMPARE(pictureFiles(), QStringList{QStringLiteral("英雄.jpg")});
            QVERIFY(hasMessage(message));
        } else {
            QCOMPARE(form.Text2(3).Text(), stored(m_pictures, picture));
            QCOMPARE(pictureFiles(), (QStringList{picture, QStringLiteral("英雄.jpg")}));
            QVERIFY(form.Text2(3).Widget().toolTip().contains(QStringLiteral("h264")));
            QCOMPARE(MessageTexts(*m_window->kit.messages), QStringList());
        }
    }
};

QTEST_MAIN(PictureWindowTest)
#include "tst_picture_window.moc"
