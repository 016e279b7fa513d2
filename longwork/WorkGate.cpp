#include "longwork/WorkGate.h"

namespace selvaro {

namespace {
// Threads a picture read may hold while its share stays silent, before the
// next read waits for one of them to be given up.
constexpr int FileReadThreads = 4;
} // namespace

WorkGate::WorkGate(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("WorkGate"));
    m_catalogReads.setMaxThreadCount(1);
    // One job holds the catalog at a time; the second thread serves the
    // backups and checks that run beside it.
    m_jobs.setMaxThreadCount(2);
    m_fileReads.setMaxThreadCount(FileReadThreads);
}

WorkGate::~WorkGate()
{
    m_catalogReads.waitForDone();
    m_jobs.waitForDone();
    m_fileReads.clear();
    m_fileReads.waitForDone();
}

bool WorkGate::Take(const QString& operation, std::function<void()> cancel)
{
    if (Busy() || operation.isEmpty())
        return false;
    m_holder = operation;
    m_cancel = std::move(cancel);
    return true;
}

void WorkGate::Release()
{
    if (!Busy())
        return;
    m_holder.clear();
    m_cancel = nullptr;
    emit Idle();
}

QString WorkGate::HolderName() const
{
    // Jobs are named as their progress says them ("正在导入 CSV…").
    QString holder = m_holder;
    if (holder.startsWith(QStringLiteral("正在")))
        holder.remove(0, 2);
    while (holder.endsWith(QChar(u'…')) || holder.endsWith(QChar(u'.')))
        holder.chop(1);
    return holder;
}

QString WorkGate::RefusedText(const QString& wanted) const
{
    return QStringLiteral("“%1”还没有结束，请等它结束后再%2。").arg(HolderName(), wanted);
}

QString WorkGate::StopQuestion() const
{
    return QStringLiteral("“%1”还没有结束。\n\n停止它并退出吗？目录会保持完整："
                          "这项工作要么全部完成，要么什么都不改变。").arg(HolderName());
}

void WorkGate::StopForClosing()
{
    m_closing = true;
    if (m_cancel)
        m_cancel();
}

} // namespace selvaro
