#pragma once

// selvaro-catalog as a server runs it: a home of its own, no display, the
// program copied into a folder of its own and started as a child process.
#include "catalogfolder/CatalogFolder.h"
#include "catalog/CatalogRows.h"
#include "catalog/CatalogStore.h"
#include "catalogfolder/FolderMemory.h"
#include "settings/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <functional>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace selvaro::test {

struct Outcome
{
    int exitCode = -1; // -1: the program did not end by itself (a signal, a hang)
    QString out;
    QString err;
};

// How the child is started beyond its arguments.
struct ChildSetting
{
    qint64 fileSizeLimit = -1; // RLIMIT_FSIZE in bytes; -1: none
    bool ordinaryUser = false; // as "nobody" when the test runs as root
    QString workingDirectory;
};

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray Hash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// The path of the backup a command printed it had taken; empty when none.
inline QString PrintedBackup(const QString& out)
{
    const QString prefix = QStringLiteral("已备份目录：");
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

// The texts of one column of mov in table order; "<failed>" when unreadable.
inline QStringList ColumnTexts(const QString& folder, const QString& column)
{
    const Result<CatalogConnection> catalog = OpenCatalog(folder);
    if (!catalog)
        return {QStringLiteral("<failed>")};
    const Result<StoredRows> rows = ReadAllRows(catalog.value());
    if (!rows || !rows.value().columns.contains(column))
        return {QStringLiteral("<failed>")};
    const auto at = static_cast<std::size_t>(rows.value().columns.indexOf(column));
    QStringList texts;
    for (const StoredRow& row : rows.value().rows)
        texts << row.values[at].toText();
    return texts;
}

// A home of its own with the program copied into program/, so the program's
// own folder and the remembered folder are the test's to decide.
class Installation
{
public:
    Installation()
    {
        m_valid = m_root.isValid() && QDir(m_root.path()).mkdir(QStringLiteral("program"))
                  && QFile::copy(QStringLiteral(SELVARO_CATALOG_PROGRAM), Program());
        QFile::setPermissions(Program(), QFile::permissions(Program()) | QFile::ExeOwner | QFile::ExeOther
                                             | QFile::ReadOther);
        // Reachable by an ordinary user, for the runs that act as one.
        QFile::setPermissions(m_root.path(), QFile::permissions(m_root.path()) | QFile::ExeOther | QFile::ReadOther);
    }

    bool IsValid() const { return m_valid; }
    // Another of the project's programs beside the tool, as installed (the
    // Access reader, which the tool looks for beside itself).
    bool AddBeside(const QString& program) const
    {
        const QString copy = QDir(ProgramFolder()).filePath(QFileInfo(program).fileName());
        return QFile::copy(program, copy) && QFile::setPermissions(copy, QFile::permissions(program));
    }
    QString Path(const QString& name) const { return QDir(m_root.path()).filePath(name); }
    QString ProgramFolder() const { return Path(QStringLiteral("program")); }
    QString Program() const { return Path(QStringLiteral("program/selvaro-catalog")); }
    FolderMemory Memory() const { return FolderMemory(Path(QStringLiteral("config/Selvaro/selvaro.ini"))); }

    Outcome Run(const QStringList& arguments, const ChildSetting& setting = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("HOME"), m_root.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        QProcess process;
        process.setProcessEnvironment(environment);
        if (!setting.workingDirectory.isEmpty())
            process.setWorkingDirectory(setting.workingDirectory);
        const qint64 limit = setting.fileSizeLimit;
        const bool ordinary = setting.ordinaryUser;
        process.setChildProcessModifier([limit, ordinary] {
            if (limit >= 0) {
                const rlimit bytes{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
                ::setrlimit(RLIMIT_FSIZE, &bytes);
            }
            // "nobody" and "nogroup": the folders the test made stay root's.
            if (ordinary && ::geteuid() == 0) {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(125);
            }
        });
        process.start(Program(), arguments);
        Outcome outcome;
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return outcome;
        outcome.exitCode = process.exitCode();
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

private:
    QTemporaryDir m_root;
    bool m_valid = false;
};

// Makes `folder` and its catalog read-only for the program: for an ordinary
// user, by the permissions; run as root, the child acts as "nobody", for
// whom the folders root made are read-only already.
inline bool MakeReadOnly(const QString& folder)
{
    if (::geteuid() == 0)
        return true;
    return QFile::setPermissions(CatalogFileIn(folder), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther)
           && QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                | QFile::ReadOther | QFile::ExeOther);
}

// A media server's folder: three movies of two types, their files on a share,
// and both folder settings.
inline bool MakeMediaFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    Result<CatalogConnection> catalog = OpenCatalog(folder);
    if (!catalog)
        return false;
    const char* const movies[][4] = {
        {"科幻", "第七颗月亮", "\\\\srv\\电影\\月亮.avi", "\\\\srv\\图片\\月亮.jpg"},
        {"动作", "长街追风", "\\\\srv\\电影\\追风1.avi;\\\\SRV\\电影\\追风2.avi", "\\\\srv\\图片\\追风.jpg"},
        {"科幻", "时间借贷所", "\\\\srv\\电影2\\借贷.avi", "\\\\srv\\电影\\借贷.jpg"},
    };
    for (const auto& movie : movies) {
        const MovieRecord record{QString::fromUtf8(movie[0]), QString::fromUtf8(movie[2]), QString::fromUtf8(movie[1]),
                                 {}, QString::fromUtf8(movie[3]), QStringLiteral("2024-01-08"), {}};
        if (!AppendMovie(catalog.value(), record))
            return false;
    }
    QStringEncoder gbk("GBK");
    return WriteFile(SettingsFileIn(folder),
                     gbk(QStringLiteral("[其他]\r\nport=8080\r\n[设置]\r\nimagenetpath=\\\\srv\\图片\r\nmovesnetpath=\\\\srv\\电影\r\n")));
}

} // namespace selvaro::test
