/*
 * Reads and writes one key, the last catalog folder, in an INI file. The default constructor takes
 * the user-scope path that QSettings gives for Selvaro/selvaro, and each call opens a fresh
 * QSettings on that path.
 */
#include "catalogfolder/FolderMemory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace selvaro {

namespace {

constexpr char LastFolderKey[] = "catalog/lastFolder";

} // namespace

FolderMemory::FolderMemory()
    : m_file(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Selvaro"), QStringLiteral("selvaro"))
                 .fileName())
{
}

FolderMemory::FolderMemory(const QString& file) : m_file(file) {}

QString FolderMemory::LastFolder() const
{
    const QSettings settings(m_file, QSettings::IniFormat);
    return settings.value(QString::fromLatin1(LastFolderKey)).toString();
}

bool FolderMemory::Remember(const QString& folder) const
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(LastFolderKey), QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    // sync runs before status, so a failed write shows in the result.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace selvaro
