#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace selvaro::testing {

// Another program holding the catalog busy: runs selvaro_catalog_locker on a
// catalog file as a reader (SHARED lock) or a writer (RESERVED lock) until
// released; killed if still running when this goes.
class CatalogLocker
{
public:
    explicit CatalogLocker(QString lockerProgram);
    ~CatalogLocker();
    CatalogLocker(const CatalogLocker&) = delete;
    CatalogLocker& operator=(const CatalogLocker&) = delete;

    // Returns once the lock is held ("reader" or "writer").
    bool start(const QString& catalogFile, const QString& mode);
    // Rolls the locker's transaction back and waits for it to end.
    bool release();
    QString errors();

private:
    bool waitFor(const QByteArray& line);

    QString m_program;
    QProcess m_process;
    QByteArray m_output;
};

} // namespace selvaro::testing
