// Work the window waits for off its thread: its result comes back in place,
// and while it runs beyond a moment the window's event loop keeps answering
// and the status line says what the window is doing, then shows again what
// it showed before.
#include "longwork/AwaitWork.h"

#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <new>

using namespace selvaro;

class AwaitWorkTest : public QObject
{
    Q_OBJECT
private slots:
    void quickWorkLeavesTheStatusAlone();
    void longWorkKeepsTheLoopAnswering();
    void statusFollowsTheWork();
    void callsDuringAWaitRunAfterIt();
    void outOfMemoryIsAFailure();
};

void AwaitWorkTest::quickWorkLeavesTheStatusAlone()
{
    QThreadPool pool;
    QLabel status(QStringLiteral("一共有[3]部电影；共[2]类"));
    const int result = AwaitWork<int>(pool, &status, QStringLiteral("正在读取目录……"), [] { return 42; });
    QCOMPARE(result, 42);
    QCOMPARE(status.text(), QStringLiteral("一共有[3]部电影；共[2]类"));
}

void AwaitWorkTest::longWorkKeepsTheLoopAnswering()
{
    QThreadPool pool;
    QLabel status(QStringLiteral("一共有[3]部电影；共[2]类"));
    // A timer of the window's thread, as the window's painting and its other
    // timers are: it fires while the work runs, and sees what the status says.
    int ticks = 0;
    QString statusWhileWaiting;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, &status, [&] {
        ++ticks;
        statusWhileWaiting = status.text();
    });
    timer.start();
    const QThread* window = QThread::currentThread();
    const QThread* ranOn = nullptr;
    const QString result = AwaitWork<QString>(pool, &status, QStringLiteral("正在读取目录……"), [&] {
        ranOn = QThread::currentThread();
        QThread::msleep(400);
        return QStringLiteral("读完");
    });
    QCOMPARE(result, QStringLiteral("读完"));
    QVERIFY(ranOn != window);
    QVERIFY2(ticks >= 10, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
    QCOMPARE(statusWhileWaiting, QStringLiteral("正在读取目录……"));
    QCOMPARE(status.text(), QStringLiteral("一共有[3]部电影；共[2]类"));
}

// Work that tells how far it is: the status line follows it, and shows
// again what it showed before once the work is done.
void AwaitWorkTest::statusFollowsTheWork()
{
    QThreadPool pool;
    QLabel status(QStringLiteral("一共有[3]部电影；共[2]类"));
    QStringList seen{status.text()};
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, &status, [&] {
        if (seen.isEmpty() || seen.constLast() != status.text())
            seen.append(status.text());
    });
    timer.start();
    std::atomic_int percent(-1);
    (void)AwaitWork<int>(
        pool, &status,
        [&] { return percent < 0 ? QStringLiteral("正在备份目录……") : QStringLiteral("正在备份目录（%1%）……").arg(percent.load()); },
        [&] {
            QThread::msleep(300);
            percent = 50;
            QThread::msleep(300);
            return 0;
        });
    QCOMPARE(seen, (QStringList{"一共有[3]部电影；共[2]类", "正在备份目录……", "正在备份目录（50%）……"}));
    QCOMPARE(status.text(), QStringLiteral("一共有[3]部电影；共[2]类"));
}

// A call that would replace what the waiting procedure uses (a job's
// finish that opens the catalog anew) arrives while the window waits: it
// runs once the procedure has returned, never inside the wait.
void AwaitWorkTest::callsDuringAWaitRunAfterIt()
{
    QThreadPool pool;
    QLabel status;
    QStringList order;
    QTimer::singleShot(50, &status, [&] {
        settled::Call(&status, [&] { order << QStringLiteral("finish"); });
        order << QStringLiteral("arrived");
    });
    (void)AwaitWork<int>(pool, &status, QStringLiteral("正在读取目录……"), [] {
        QThread::msleep(300);
        return 0;
    });
    order << QStringLiteral("refreshed");
    QTRY_COMPARE(order, (QStringList{"arrived", "refreshed", "finish"}));
    // Outside any wait a call runs at once.
    settled::Call(&status, [&] { order << QStringLiteral("now"); });
    QCOMPARE(order.constLast(), QStringLiteral("now"));

    // A call whose object is gone by the end of the wait is dropped.
    bool ran = false;
    auto gone = std::make_unique<QObject>();
    QTimer::singleShot(50, &status, [&] {
        settled::Call(gone.get(), [&] { ran = true; });
        gone.reset();
    });
    (void)AwaitWork<int>(pool, &status, QString(), [] {
        QThread::msleep(200);
        return 0;
    });
    QTest::qWait(50);
    QVERIFY(!ran);
}

// Work that runs out of memory, quickly or after the window began to wait:
// a failure the window can show, and the window's wait ends.
void AwaitWorkTest::outOfMemoryIsAFailure()
{
    for (const int ms : {0, 200}) {
        QThreadPool pool;
        QLabel status(QStringLiteral("一共有[3]部电影"));
        const Result<int> result = AwaitWork<Result<int>>(pool, &status, QStringLiteral("正在读取目录……"), [ms]() -> Result<int> {
            QThread::msleep(ms);
            throw std::bad_alloc();
        });
        QVERIFY(!result);
        QCOMPARE(result.failure().number, ENOMEM);
        QVERIFY(result.failure().description.contains(QStringLiteral("内存不足")));
        QCOMPARE(status.text(), QStringLiteral("一共有[3]部电影"));
    }
}

QTEST_MAIN(AwaitWorkTest)
#include "tst_await_work.moc"
