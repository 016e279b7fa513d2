#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

namespace selvaro {

// The one place in a window that decides what long work may run now, and
// the threads it runs on.
//
// An operation that opens, lists, imports into, scans into, restores or
// changes many movies of the catalog holds it while it runs; a second such
// operation is refused with the message RefusedText gives, never started
// underneath the first. Closing the window cancels what runs and waits for
// it to settle before the window goes.
class WorkGate final : public QObject
{
    Q_OBJECT
public:
    explicit WorkGate(QObject* parent = nullptr);
    // Waits for the work on its threads: nothing outlives what it uses.
    ~WorkGate() override;

    // Opening and listing the window's catalog: never queued behind an
    // import, a scan or a picture on a silent share.
    QThreadPool& CatalogReads() { return m_catalogReads; }
    // Imports, exports, scans, backups, restores, undo and redo.
    QThreadPool& Jobs() { return m_jobs; }
    // Pictures and other short reads of files that may lie on a share that
    // does not answer: a silent share holds up only these.
    QThreadPool& FileReads() { return m_fileReads; }

    // The operation that holds the catalog, as the operator knows it
    // ("导入 CSV"); empty when none does.
    const QString& Holder() const { return m_holder; }
    bool Busy() const { return !m_holder.isEmpty(); }
    // Takes the catalog for `operation`; false (nothing changes) when
    // another operation holds it.
    bool Take(const QString& operation, std::function<void()> cancel = {});
    // Gives it back; Idle follows.
    void Release();
    // Why `wanted` cannot start now.
    QString RefusedText(const QString& wanted) const;
    // The holder as the operator knows it ("导入 CSV").
    QString HolderName() const;

    // Whether to stop what holds the catalog so that the window can close.
    QString StopQuestion() const;

    // The window is closing: what holds the catalog is asked to stop, and
    // what it would show the operator once done is no longer shown.
    void StopForClosing();
    bool Closing() const { return m_closing; }

signals:
    // Nothing holds the catalog any more.
    void Idle();

private:
    QThreadPool m_catalogReads;
    QThreadPool m_jobs;
    QThreadPool m_fileReads;
    QString m_holder;
    std::function<void()> m_cancel;
    bool m_closing = false;
};

} // namespace selvaro
