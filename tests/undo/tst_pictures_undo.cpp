// Pictures taken from videos as one undo step, on a real catalog and real
// files: undo gives back the old picture paths and removes only the files
// it wrote, unchanged; redo writes them again; both refuse, changing
// nothing, when another program changed a movie's picture path meanwhile.
#include "undo/PicturesCommand.h"
#include "catalog/CatalogRows.h"
#include "catalog/CatalogStore.h"
#include "video/PictureFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PicturesUndoTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    CatalogConnection m_catalog;
    std::vector<qint64> m_rows;
    std::unique_ptr<PicturesCommand> m_step;
    std::vector<PlacedPicture> m_placed;

    QString pictures() const { return m_dir.filePath(QStringLiteral("pictures")); }
    QString page(qint64 rowid)
    {
        const auto movie = FetchMovie(m_catalog, rowid);
        return movie && movie.value() ? movie.value()->page : QStringLiteral("<gone>");
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(pictures()).removeRecursively();
        QVERIFY(QDir().mkpath(pictures()));
        QFile::remove(m_dir.filePath(QString::fromLatin1(CatalogFileName)));
        Result<CatalogConnection> opened = OpenCatalog(m_dir.path());
        QVERIFY(opened);
        m_catalog = std::move(opened.value());
        m_rows.clear();
        m_placed.clear();
        // Two movies given pictures: one had none, one's file was gone.
        for (const char* before : {"", "\\\\srv\\pic\\gone.jpg"}) {
            QVERIFY(AppendMovie(m_catalog, MovieRecord{QStringLiteral("动作"), QStringLiteral("\\\\srv\\mov\\a.mkv"),
                                                       QStringLiteral("片%1").arg(m_rows.size()), {},
                                                       QString::fromUtf8(before), QStringLiteral("2024-01-01"), {}}));
            const qint64 rowid = qint64(m_rows.size()) + 1;
            m_rows.push_back(rowid);
            const QByteArray jpeg = "jpeg bytes " + QByteArray::number(rowid);
            const Result<NewPicture> written = WriteNewPicture(pictures(), QStringLiteral("片%1").arg(rowid), jpeg);
            QVERIFY(written);
            const QString after = QStringLiteral("\\\\srv\\pic\\") + written.value().fileName;
            m_placed.push_back({PageChange{rowid, QString::fromUtf8(before), after}, QStringLiteral("片%1").arg(rowid),
                                written.value().localPath, jpeg});
        }
        std::vector<PageChange> changes;
        for (const PlacedPicture& placed : m_placed)
            changes.push_back(placed.page);
        const Result<PageChanges> set = SetMoviePages(m_catalog, changes);
        QVERIFY(set && set.value().made.size() == 2);
        m_step = std::make_unique<PicturesCommand>(PicturesStepText(2), [this] { return &m_catalog; }, m_placed);
    }

    void undoAndRedo()
    {
        QVERIFY(m_step->Revert());
        QCOMPARE(page(1), QString());
        QCOMPARE(page(2), QStringLiteral("\\\\srv\\pic\\gone.jpg"));
        QVERIFY(QDir(pictures()).isEmpty(QDir::Files | QDir::Hidden));
        QVERIFY(m_step->Apply());
        QCOMPARE(page(1), m_placed[0].page.after);
        for (const PlacedPicture& placed : m_placed)
            QCOMPARE(readBytes(placed.localPath), placed.jpeg);
    }

    // A picture someone edited after it was written stays on undo.
    void undoKeepsAnEditedPicture()
    {
        QFile file(m_placed[0].localPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("retouched by the operator");
        file.close();
        QVERIFY(m_step->Revert());
        QCOMPARE(readBytes(m_placed[0].localPath), QByteArray("retouched by the operator"));
        QVERIFY(!QFile::exists(m_placed[1].localPath));
    }

    void refusedWhenChangedMeanwhile()
    {
        QVERIFY(UpdateRow(m_catalog, 2, {ColumnValue{QStringLiteral("page"), StoredValue::text(QStringLiteral("x.jpg"))}}));
        const Status undone = m_step->Revert();
        QVERIFY(!undone);
        QCOMPARE(undone.failure().number, int(ChangedMeanwhile));
        QVERIFY(undone.failure().description.contains(QStringLiteral("片2")));
        // Nothing changed: the first movie keeps its new picture, the files stay.
        QCOMPARE(page(1), m_placed[0].page.after);
        QVERIFY(QFile::exists(m_placed[0].localPath) && QFile::exists(m_placed[1].localPath));
    }

    // Redo never writes over a file that took the picture's name meanwhile.
    void redoNeverWritesOverANewFile()
    {
        QVERIFY(m_step->Revert());
        QFile file(m_placed[1].localPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("someone else's");
        file.close();
        const Status redone = m_step->Apply();
        QVERIFY(!redone);
        QCOMPARE(redone.failure().number, EEXIST);
        QCOMPARE(readBytes(m_placed[1].localPath), QByteArray("someone else's"));
        QVERIFY(!QFile::exists(m_placed[0].localPath)); // taken back
        QCOMPARE(page(1), QString());
    }
};

QTEST_GUILESS_MAIN(PicturesUndoTest)
#include "tst_pictures_undo.moc"
