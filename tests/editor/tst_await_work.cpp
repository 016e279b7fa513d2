// Work the window waits for off its thread: its result comes back in place,
// and while it runs beyond a moment the window's event loop keeps answering
// and the status line says what the window is doing, then shows again what
// it showed before.
#include "editor/AwaitWork.h"

#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace selvaro;

class AwaitWorkTest : public QObject
{
    Q_OBJECT
private slots:
    void quickWorkLeavesTheStatusAlone();
    void longWorkKeepsTheLoopAnswering();
    void statusFollowsTheWork();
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

QTEST_MAIN(AwaitWorkTest)
#include "tst_await_work.moc"
