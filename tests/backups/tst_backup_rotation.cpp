// Backup names and rotation: which files are ours, and which of ours stay.
#include "backups/BackupName.h"
#include "backups/BackupRotation.h"

#include <QTest>

using namespace selvaro;

namespace {

// Builds a backup name from date and time text. The sequence defaults to 1, which the round-trip
// rows show is written with no suffix; 2 or more adds "-2" and so on.
QString named(const char* date, const char* time, int sequence = 1)
{
    return BackupFileName(BackupStamp{QDate::fromString(QLatin1String(date), QStringLiteral("yyyy-MM-dd")),
                                      QTime::fromString(QLatin1String(time), QStringLiteral("HH:mm:ss")), sequence});
}

// Every hour of `days` days ending on `last`, newest first.
QStringList hourly(const QDate& last, int days)
{
    QStringList names;
    // Day 0 is `last` itself and hours run from 23 down to 0, so the list is newest first. For 40
    // days it holds 960 names, beginning with last's 23:00.
    for (int day = 0; day < days; ++day)
        for (int hour = 23; hour >= 0; --hour)
            names.append(BackupFileName(BackupStamp{last.addDays(-day), QTime(hour, 0), 1}));
    return names;
}

} // namespace

// QTEST_GUILESS_MAIN runs each private slot as a test. A slot named X_data adds rows, and QFETCH
// reads each row's columns in X.
class BackupRotationTest : public QObject
{
    Q_OBJECT

private slots:
    void namesRoundTrip_data();
    void namesRoundTrip();
    void foreignNamesAreNotOurs_data();
    void foreignNamesAreNotOurs();
    void rotationKeeps_data();
    void rotationKeeps();
    void defaultRuleOnAMonthOfHourlyBackups();
    void rotationByWhenMade_data();
    void rotationByWhenMade();
};

void BackupRotationTest::namesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of its second") << named("2026-12-13", "14:30:05") << QStringLiteral("tarvio-20261213-143005.mdb");
    QTest::newRow("second of its second") << named("2026-12-13", "14:30:05", 2)
                                          << QStringLiteral("tarvio-20261213-143005-2.mdb");
    // 29 February 2028 exists, unlike the 2027 date that foreignNamesAreNotOurs rejects.
    QTest::newRow("midnight, leap day") << named("2028-02-29", "00:00:00") << QStringLiteral("tarvio-20280229-000000.mdb");
    QTest::newRow("sequence 10") << named("2026-01-01", "23:59:59", 10) << QStringLiteral("tarvio-20260101-235959-10.mdb");
}

void BackupRotationTest::namesRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(name, expected);
    // Parsing the name and then formatting its stamp must give back the same text, so each
    // accepted name has a single spelling. This matches "-1" and "-02" being refused below.
    const std::optional<BackupStamp> stamp = ParseBackupFileName(name);
    QVERIFY(stamp);
    QCOMPARE(BackupFileName(*stamp), name);
}

void BackupRotationTest::foreignNamesAreNotOurs_data()
{
    QTest::addColumn<QString>("name");
    // Besides plainly unrelated files, each entry differs from a valid name in one detail: a
    // trailing ".part" or space, upper case, no extension, month 13, hour 24, 29 February of a
    // non-leap year, an explicit "-1", a zero-padded or five-digit sequence, a seven-digit date,
    // or a leading prefix.
    for (const char* name : {"tarvio.mdb", "mediaserver.ini", "notes.txt", "tarvio-20261213-143005.mdb.part",
                             "tarvio-20261213-143005.MDB", "Tarvio-20261213-143005.mdb", "tarvio-20261213-143005",
                             "tarvio-20261313-143005.mdb", "tarvio-20261231-246000.mdb", "tarvio-20270229-120000.mdb",
                             "tarvio-20261213-143005-1.mdb", "tarvio-20261213-143005-02.mdb",
                             "tarvio-20261213-143005-10000.mdb", "tarvio-2026121-143005.mdb",
                             "x-tarvio-20261213-143005.mdb", "tarvio-20261213-143005.mdb "})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void BackupRotationTest::foreignNamesAreNotOurs()
{
    QFETCH(QString, name);
    QVERIFY(!ParseBackupFileName(name));
    // A rule with no newest places and no days would put any name of ours in remove. Both lists
    // staying empty shows that foreign names are left out, not deleted.
    const RotationPlan plan = PlanRotation({name}, QDate(2026, 12, 13), RotationRule{0, 0});
    QVERIFY(plan.keep.isEmpty());
    QVERIFY(plan.remove.isEmpty());
}

void BackupRotationTest::rotationKeeps_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("newest");
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("keep");
    QTest::addColumn<QStringList>("remove");

    // a, a2 and a10 share one second and differ only in sequence. b to f step back through the
    // 13th, 12th, 11th and 10th of December, with c the last second of the 12th. future lies after
    // the fixed today used by rotationKeeps.
    const QString a = named("2026-12-13", "09:00:00");
    const QString a2 = named("2026-12-13", "09:00:00", 2);
    const QString a10 = named("2026-12-13", "09:00:00", 10);
    const QString b = named("2026-12-13", "08:00:00");
    const QString c = named("2026-12-12", "23:59:59");
    const QString d = named("2026-12-12", "07:00:00");
    const QString e = named("2026-12-11", "12:00:00");
    const QString f = named("2026-12-10", "12:00:00");
    const QString future = named("2027-01-05", "10:00:00");

    QTest::newRow("nothing to do") << QStringList{} << 2 << 3 << QStringList{} << QStringList{};
    // Input {b, a} comes back as {a, b}, because keep is ordered newest first whatever the listing
    // order.
    QTest::newRow("fewer than the newest count") << QStringList{b, a} << 2 << 0 << QStringList{a, b} << QStringList{};
    QTest::newRow("newest only, in any listing order")
        << QStringList{d, a, c, b} << 2 << 0 << QStringList{a, b} << QStringList{c, d};
    // As text, "-10" sorts before "-2". As numbers, a10 is the newest, so one newest place keeps
    // a10 alone.
    QTest::newRow("sequence sorts as a number, not as text")
        << QStringList{a10, a2, a} << 1 << 0 << QStringList{a10} << QStringList{a2, a};
    // Trace: with no newest places and 3 days (the 13th, 12th and 11th), each day keeps its newest
    // backup: a, c and e. f, from the 10th, falls outside.
    QTest::newRow("newest of each day within the days")
        << QStringList{a, b, c, d, e, f} << 0 << 3 << QStringList{a, c, e} << QStringList{b, d, f};
    // The single newest place takes a, which already covers the 13th, so the second day adds only
    // c.
    QTest::newRow("a day already kept among the newest keeps no second one")
        << QStringList{a, b, c, d, e, f} << 1 << 2 << QStringList{a, c} << QStringList{b, d, e, f};
    // Three newest places take a, b and c. Four days reach back to the 10th and add e and f, while
    // d loses to c on the 12th.
    QTest::newRow("newest and days together")
        << QStringList{a, b, c, d, e, f} << 3 << 4 << QStringList{a, b, c, e, f} << QStringList{d};
    // future takes neither a newest place nor a day place, so a alone is kept, and future is
    // listed after b in remove.
    QTest::newRow("a backup dated after today holds no kept place")
        << QStringList{future, a, b} << 1 << 1 << QStringList{a} << QStringList{b, future};
    QTest::newRow("foreign files in the folder are left out of both lists")
        << QStringList{QStringLiteral("tarvio.mdb"), a, QStringLiteral("readme.txt"), b,
                       QStringLiteral("tarvio-20261213-090000.mdb.part")}
        << 1 << 0 << QStringList{a} << QStringList{b};
}

void BackupRotationTest::rotationKeeps()
{
    QFETCH(QStringList, files);
    QFETCH(int, newest);
    QFETCH(int, days);
    QFETCH(QStringList, keep);
    QFETCH(QStringList, remove);
    // Today is fixed so that the rows hold whatever day the test runs.
    const RotationPlan plan = PlanRotation(files, QDate(2026, 12, 13), RotationRule{newest, days});
    QCOMPARE(plan.keep, keep);
    QCOMPARE(plan.remove, remove);
}

// The rule as the program uses it: 24 backups a day for 40 days keep the 20
// newest (all of today) and one of each of the 29 days before; 931 go.
void BackupRotationTest::defaultRuleOnAMonthOfHourlyBackups()
{
    const QDate today(2026, 12, 13);
    const QStringList files = hourly(today, 40);
    // The call without a rule uses the program's default, which this test pins as the 20 newest
    // plus one per day over 30 days counting today.
    const RotationPlan plan = PlanRotation(files, today);
    QCOMPARE(plan.keep.size(), 20 + 29);
    // keep and remove together account for all 960 names.
    QCOMPARE(plan.keep.size() + plan.remove.size(), files.size());
    // The 20 newest are today's 23:00 down to 04:00, the first 20 entries of the input, and keep
    // lists them first in that order.
    QCOMPARE(plan.keep.mid(0, 20), files.mid(0, 20));
    // Days 1 to 29 each keep their 23:00 backup, the newest of that day. The day number becomes
    // the failure message.
    for (int day = 1; day < 30; ++day)
        QVERIFY2(plan.keep.contains(BackupFileName(BackupStamp{today.addDays(-day), QTime(23, 0), 1})),
                 qPrintable(QString::number(day)));
    // Day 30 lies outside the 30 days counted from today.
    QVERIFY(!plan.keep.contains(BackupFileName(BackupStamp{today.addDays(-30), QTime(23, 0), 1})));
    // Only the newest backup of each day holds a day place, so yesterday's 22:00 goes.
    QVERIFY(!plan.keep.contains(BackupFileName(BackupStamp{today.addDays(-1), QTime(22, 0), 1})));
}

// Backups ordered by when they were made, the earlier of their name and their
// file's time: the one just made stays whatever the names around it say, and
// names or files from the future lose their places to what was made since.
void BackupRotationTest::rotationByWhenMade_data()
{
    QTest::addColumn<QStringList>("files");    // "name@yyyy-MM-dd HH:mm:ss" (the file's time) or "name"
    QTest::addColumn<QString>("justMade");
    QTest::addColumn<int>("newest");
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("keep");

    // made is also the justMade name. The planning time is 14:00:01, one second after it.
    const QString made = named("2026-12-13", "14:00:00");
    const QString morning = named("2026-12-13", "09:00:00");
    const QString yesterday = named("2026-12-12", "09:00:00");
    const QString tomorrow1 = named("2026-12-14", "09:00:00");
    const QString tomorrow2 = named("2026-12-14", "10:00:00");
    const QString tomorrow3 = named("2026-12-14", "11:00:00");
    // Joins a name and a file time with '@', the form that rotationByWhenMade splits apart.
    const auto at = [](const QString& name, const char* time) { return name + QLatin1Char('@') + QLatin1String(time); };

    // With file times from tomorrow, the three future names rank below made and morning. Of them,
    // only tomorrow3, the latest, takes the third place.
    QTest::newRow("the backup just made stays among names from tomorrow")
        << QStringList{at(tomorrow1, "2026-12-14 09:00:00"), at(tomorrow2, "2026-12-14 10:00:00"),
                       at(tomorrow3, "2026-12-14 11:00:00"), at(morning, "2026-12-13 09:00:00"),
                       at(made, "2026-12-13 14:00:00")}
        << made << 3 << 0 << QStringList{made, morning, tomorrow3};
    // Copied in at 08:00 today, tomorrow1 and tomorrow2 count as made at 08:00, earlier than
    // morning's 09:00. So the two places go to made and morning.
    QTest::newRow("today's backups outrank names from tomorrow copied in today")
        << QStringList{at(tomorrow1, "2026-12-13 08:00:00"), at(tomorrow2, "2026-12-13 08:00:00"),
                       at(morning, "2026-12-13 09:00:00"), at(made, "2026-12-13 14:00:00")}
        << made << 2 << 0 << QStringList{made, morning};
    // tomorrow1 takes no day place within the 3 days. The 13th keeps made and the 12th keeps
    // yesterday.
    QTest::newRow("a future backup belongs to no day")
        << QStringList{at(tomorrow1, "2026-12-14 09:00:00"), at(yesterday, "2026-12-12 09:00:00"),
                       at(made, "2026-12-13 14:00:00")}
        << made << 1 << 3 << QStringList{made, yesterday};
    // yesterday's file time of 13:00 today is later than its name, so it counts as made on the
    // 12th at 09:00 and ranks below morning.
    QTest::newRow("a file touched later is as old as its name")
        << QStringList{at(yesterday, "2026-12-13 13:00:00"), at(morning, "2026-12-13 09:00:00"),
                       at(made, "2026-12-13 14:00:00")}
        << made << 2 << 0 << QStringList{made, morning};
    // With no places at all, made is still kept because it is the name passed as justMade.
    QTest::newRow("the backup just made stays even with no place kept")
        << QStringList{at(morning, "2026-12-13 09:00:00"), at(made, "2026-12-13 14:00:00")} << made << 0 << 0
        << QStringList{made};
}

void BackupRotationTest::rotationByWhenMade()
{
    QFETCH(QStringList, files);
    QFETCH(QString, justMade);
    QFETCH(int, newest);
    QFETCH(int, days);
    QFETCH(QStringList, keep);

    std::vector<BackupFile> entries;
    for (const QString& file : files) {
        const QStringList parts = file.split(QLatin1Char('@'));
        // A file with no '@' would pass no file time, so only its name would date it.
        entries.push_back({parts[0], parts.size() > 1 ? std::optional<QDateTime>(QDateTime::fromString(
                                                             parts[1], QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                                       : std::nullopt});
    }
    const RotationPlan plan =
        PlanRotation(entries, QDateTime(QDate(2026, 12, 13), QTime(14, 0, 1)), justMade, RotationRule{newest, days});
    QCOMPARE(plan.keep, keep);
    // Every entry lands in exactly one of the two lists; the cast matches the sizes' type.
    QCOMPARE(plan.keep.size() + plan.remove.size(), qsizetype(files.size()));
}

QTEST_GUILESS_MAIN(BackupRotationTest)
#include "tst_backup_rotation.moc"
