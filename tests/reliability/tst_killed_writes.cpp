// Kills the churn driver with SIGKILL at random moments and checks what it
// leaves: a catalog that opens, passes SQLite's integrity check and holds
// every movie whole or not at all, a settings file that is byte for byte the
// one before or the one after the last write, and nothing lost that the
// driver had reported done.

#include "catalog/CatalogStore.h"
#include "tests/reliability/ChurnPlan.h"
#include "tests/catalog/RawCatalog.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <chrono>

using namespace selvaro;
using namespace selvaro::churn;
using namespace std::chrono_literals;

namespace {

QString catalogFile(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(CatalogFileName));
}

QString settingsFile(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(SettingsFileName));
}

QString describe(const State& state)
{
    QStringList markers(state.markers.cbegin(), state.markers.cend());
    markers.sort();
    return QStringLiteral("movies {%1}, picture folder of iteration %2, movie folder of iteration %3")
        .arg(markers.join(QLatin1Char(' ')))
        .arg(state.pictureIteration)
        .arg(state.movieIteration);
}

QString shortened(const QString& text)
{
    return text.size() > 60 ? text.left(60) + QStringLiteral("…") : text;
}

// The first `count` writes of a run that begins at `first`.
std::vector<Operation> planned(qint64 first, qsizetype count)
{
    std::vector<Operation> operations;
    for (qint64 n = first; qsizetype(operations.size()) < count; ++n) {
        for (const Operation& operation : IterationOperations(first, n))
            operations.push_back(operation);
    }
    operations.resize(size_t(count));
    return operations;
}

// The writes the driver reported done, in order; an error when the report
// does not follow the plan.
QString reportedOperations(const QByteArray& output, std::vector<Operation>& done)
{
    for (const QByteArray& line : output.split('\n')) {
        const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '));
        if (words.size() != 3 || words[0] != QLatin1String("done"))
            continue;
        const std::optional<Step> step = StepFromName(words[2]);
        bool ok = false;
        const qint64 iteration = words[1].toLongLong(&ok);
        if (!step || !ok)
            return QStringLiteral("unreadable report: ") + QString::fromUtf8(line);
        done.push_back({*step, iteration});
    }
    return {};
}

// The movie markers in the catalog; an error for anything that is not a
// whole movie of the driver, or a catalog that does not open or check.
QString readCatalog(const QString& folder, QSet<QString>& markers)
{
    markers.clear();
    if (!QFile::exists(catalogFile(folder)))
        return {};

    qsizetype listed = 0;
    {
        const Result<CatalogConnection> catalog = OpenCatalog(folder, 2000ms);
        if (!catalog)
            return QStringLiteral("the catalog does not open: %1 %2")
                .arg(catalog.failure().number)
                .arg(catalog.failure().description);
        const Result<std::vector<MovieSummary>> listing = ListMovies(catalog.value());
        if (!listing)
            return QStringLiteral("the catalog does not list: %1 %2")
                .arg(listing.failure().number)
                .arg(listing.failure().description);
        listed = qsizetype(listing.value().size());
    }

    QString error;
    const QList<QStringList> check = test::readRows(catalogFile(folder), QStringLiteral("PRAGMA integrity_check"), &error);
    if (!error.isEmpty())
        return QStringLiteral("cannot check the catalog: ") + error;
    if (check != QList<QStringList>{{QStringLiteral("ok")}})
        return QStringLiteral("integrity check: ") + (check.isEmpty() ? QString() : check.first().join(u' '));

    const QList<QStringList> rows = test::readRows(
        catalogFile(folder), QStringLiteral("SELECT rowid, type, ul, name, man, page, date, note FROM mov ORDER BY rowid"),
        &error);
    if (!error.isEmpty())
        return QStringLiteral("cannot read the catalog: ") + error;
    for (const QStringList& row : rows) {
        const MovieRecord record{row[1], row[2], row[3], row[4], row[5], row[6], row[7]};
        const std::optional<QString> marker = MarkerOf(record);
        if (!marker)
            return QStringLiteral("row %1 is not whole: type \"%2\" name \"%3\" date \"%4\" note of %5 characters")
                .arg(row[0])
                .arg(shortened(record.type), shortened(record.name), shortened(record.date))
                .arg(record.note.size());
        if (markers.contains(*marker))
            return QStringLiteral("movie %1 is in the catalog twice").arg(*marker);
        markers.insert(*marker);
    }
    if (rows.size() != listed)
        return QStringLiteral("the listing shows %1 movies, the table holds %2").arg(listed).arg(rows.size());
    return {};
}

// The iterations whose folders the settings file holds; an error unless the
// file is exactly the media server's file with two such values.
QString readSettings(const QString& folder, State& state)
{
    QFile file(settingsFile(folder));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the settings file is gone: ") + file.errorString();
    const QByteArray bytes = file.readAll();

    QStringDecoder gbk("GB18030");
    const QString text = gbk.decode(bytes);
    static const QRegularExpression picture(QStringLiteral("\r\nimagenetpath=\\\\\\\\srv\\\\图片\\\\第(\\d+)期\r\n"));
    static const QRegularExpression movie(QStringLiteral("\r\nmovesnetpath=\\\\\\\\srv\\\\影片\\\\第(\\d+)期\r\n"));
    const QRegularExpressionMatch pictureMatch = picture.match(text);
    const QRegularExpressionMatch movieMatch = movie.match(text);
    if (pictureMatch.hasMatch() && movieMatch.hasMatch()) {
        state.pictureIteration = pictureMatch.captured(1).toLongLong();
        state.movieIteration = movieMatch.captured(1).toLongLong();
        if (bytes == SettingsFileBytes(state.pictureIteration, state.movieIteration))
            return {};
    }
    return QStringLiteral("the settings file is not one the driver wrote:\n") + text;
}

QString readState(const QString& folder, State& state)
{
    if (QString error = readCatalog(folder, state.markers); !error.isEmpty())
        return error;
    return readSettings(folder, state);
}

void removeCatalog(const QString& folder)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(catalogFile(folder) + QLatin1String(suffix));
}

// Reads the driver's output until a line starts with `prefix`.
bool waitForLine(QProcess& driver, QByteArray& output, const QByteArray& prefix)
{
    while (!output.startsWith(prefix) && !output.contains("\n" + prefix)) {
        if (!driver.waitForReadyRead(10000))
            return false;
        output += driver.readAllStandardOutput();
    }
    return true;
}

} // namespace

class KilledWritesTest : public QObject
{
    Q_OBJECT

private slots:
    void killedDriver_data();
    void killedDriver();
};

void KilledWritesTest::killedDriver_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("kills");
    QTest::addColumn<bool>("newCatalogEachRun");
    QTest::addColumn<QByteArray>("killAfter");
    QTest::addColumn<int>("maxDelayMicroseconds");

    // Right after the driver says it opens a catalog that does not exist yet:
    // the kill lands while the file and its table are being created.
    QTest::newRow("while the catalog is created") << 20240601u << 15 << true << QByteArray("open ") << 10000;
    // Anywhere among appends, overwrites, removes, settings writes and opens
    // of a catalog that grows over the kills.
    QTest::newRow("while writing") << 20240602u << 40 << false << QByteArray("done ") << 250000;
}

void KilledWritesTest::killedDriver()
{
    QFETCH(quint32, seed);
    QFETCH(int, kills);
    QFETCH(bool, newCatalogEachRun);
    QFETCH(QByteArray, killAfter);
    QFETCH(int, maxDelayMicroseconds);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    {
        QFile file(settingsFile(folder));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(SettingsFileBytes(0, 0)) > 0);
    }

    QRandomGenerator random(seed);
    State model;
    int inFlightApplied = 0;
    qsizetype writesDone = 0;
    qint64 first = 1;

    for (int kill = 0; kill < kills; ++kill, first += 1000000) {
        if (newCatalogEachRun) {
            removeCatalog(folder);
            model.markers.clear();
        }

        QProcess driver;
        driver.start(QStringLiteral(SELVARO_CHURN_DRIVER), {folder, QString::number(first)});
        QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));
        QByteArray output;
        const bool reached = waitForLine(driver, output, killAfter);
        QThread::usleep(random.bounded(maxDelayMicroseconds + 1));
        driver.kill();
        QVERIFY(driver.waitForFinished(10000));
        output += driver.readAllStandardOutput();
        const QString diagnostics = QStringLiteral("kill %1: driver output ends with \"%2\"; its errors: \"%3\"")
                                        .arg(kill)
                                        .arg(QString::fromUtf8(output.right(120)),
                                             QString::fromUtf8(driver.readAllStandardError()));
        QVERIFY2(reached, qPrintable(QStringLiteral("the driver never reported \"%1\"; ")
                                         .arg(QString::fromLatin1(killAfter))
                                     + diagnostics));
        QVERIFY2(driver.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("the driver ended by itself before the kill; ") + diagnostics));

        std::vector<Operation> done;
        const QString reportError = reportedOperations(output, done);
        QVERIFY2(reportError.isEmpty(), qPrintable(reportError));
        const std::vector<Operation> plan = planned(first, qsizetype(done.size()) + 1);
        QVERIFY2(std::equal(done.begin(), done.end(), plan.begin()),
                 qPrintable(QStringLiteral("the driver did not follow the plan; ") + diagnostics));
        writesDone += qsizetype(done.size());

        // Everything reported done is on disk; the one write under way when
        // the kill came is there whole or not at all.
        State before = model;
        for (const Operation& operation : done)
            before = Applied(before, operation);
        const State after = Applied(before, plan.back());

        State found;
        const QString error = readState(folder, found);
        QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(error)));
        QVERIFY2(found == before || found == after,
                 qPrintable(QStringLiteral("kill %1, during %2 of iteration %3:\n found    %4\n expected %5\n or       %6")
                                .arg(kill)
                                .arg(StepName(plan.back().step))
                                .arg(plan.back().iteration)
                                .arg(describe(found), describe(before), describe(after))));
        if (found == after && !(before == after))
            ++inFlightApplied;
        model = found;
    }

    // What the kills left must carry on: a run to its end finds every movie it
    // overwrites and removes, and leaves exactly what it reports.
    QProcess driver;
    driver.start(QStringLiteral(SELVARO_CHURN_DRIVER), {folder, QString::number(first), QString::number(first + 3)});
    QVERIFY(driver.waitForFinished(30000));
    QVERIFY2(driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0,
             qPrintable(QString::fromUtf8(driver.readAllStandardError())));
    for (qint64 n = first; n <= first + 3; ++n) {
        for (const Operation& operation : IterationOperations(first, n))
            model = Applied(model, operation);
    }
    State found;
    const QString error = readState(folder, found);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(found == model, qPrintable(describe(found) + QStringLiteral("\n expected ") + describe(model)));

    qInfo("%d kills; %lld writes reported done before them; the write under way was found done %d times; "
          "%lld movies left",
          kills, qint64(writesDone), inFlightApplied, qint64(found.markers.size()));
}

QTEST_GUILESS_MAIN(KilledWritesTest)
#include "tst_killed_writes.moc"
