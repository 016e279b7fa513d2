/*
 * Drives the locker program over its pipes. start launches it and waits for "locked"; release
 * sends "release", then waits for "released" and a clean zero exit.
 */
#include "tests/reliability/CatalogLocker.h"

namespace selvaro::testing {

CatalogLocker::CatalogLocker(QString lockerProgram) : m_program(std::move(lockerProgram)) {}

CatalogLocker::~CatalogLocker()
{
    // A locker still running at destruction is killed, so it cannot keep holding the catalog.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool CatalogLocker::start(const QString& catalogFile, const QString& mode)
{
    m_process.start(m_program, {catalogFile, mode});
    return waitFor("locked\n");
}

bool CatalogLocker::release()
{
    m_process.write("release\n");
    return waitFor("released\n") && m_process.waitForFinished(10000)
        && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QString CatalogLocker::errors()
{
    return QString::fromUtf8(m_process.readAllStandardError());
}

bool CatalogLocker::waitFor(const QByteArray& line)
{
    // m_output keeps everything read so far, so a line that came with an earlier read still
    // counts. Each wait gives up after 10 s without new output.
    while (!m_output.contains(line)) {
        if (!m_process.waitForReadyRead(10000))
            return false;
        m_output += m_process.readAllStandardOutput();
    }
    return true;
}

} // namespace selvaro::testing
