// The one place that decides what long work runs now: a second operation is
// refused while one holds the catalog, is told why in words the operator
// knows, and closing asks what holds it to stop.
#include "longwork/WorkGate.h"

#include <QSignalSpy>
#include <QTest>

using namespace selvaro;

class WorkGateTest : public QObject
{
    Q_OBJECT
private slots:
    void secondOperationIsRefused()
    {
        WorkGate gate;
        QSignalSpy idle(&gate, &WorkGate::Idle);
        QVERIFY(gate.Take(QStringLiteral("正在导入 CSV…")));
        QVERIFY(gate.Busy());
        QVERIFY(!gate.Take(QStringLiteral("正在扫描新电影…")));
        QCOMPARE(gate.Holder(), QStringLiteral("正在导入 CSV…"));
        gate.Release();
        QCOMPARE(idle.count(), 1);
        QVERIFY(gate.Take(QStringLiteral("正在扫描新电影…")));
    }

    void refusalNamesTheHolder_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("refused");
        QTest::newRow("job") << "正在导入 CSV…" << "“导入 CSV”还没有结束，请等它结束后再撤销。";
        QTest::newRow("dots") << "正在扫描新电影..." << "“扫描新电影”还没有结束，请等它结束后再撤销。";
        QTest::newRow("plain") << "恢复备份" << "“恢复备份”还没有结束，请等它结束后再撤销。";
    }
    void refusalNamesTheHolder()
    {
        QFETCH(QString, holder);
        QFETCH(QString, refused);
        WorkGate gate;
        QVERIFY(gate.Take(holder));
        QCOMPARE(gate.RefusedText(QStringLiteral("撤销")), refused);
    }

    void closingStopsTheHolder()
    {
        WorkGate gate;
        bool stopped = false;
        QVERIFY(gate.Take(QStringLiteral("正在导入 CSV…"), [&] { stopped = true; }));
        QVERIFY(gate.StopQuestion().contains(QStringLiteral("导入 CSV")));
        gate.StopForClosing();
        QVERIFY(stopped);
        QVERIFY(gate.Closing());
        // Still held until the job has settled.
        QVERIFY(gate.Busy());
    }
};

QTEST_MAIN(WorkGateTest)
#include "tst_work_gate.moc"
