#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace selvaro {

// The folder beside the catalog that holds its backups.
inline constexpr char BackupFolderName[] = "tarvio-backups";

// When a backup was taken, by the local clock, to the second. Two backups of
// one second are told apart by their sequence number (1, 2, ...).
struct BackupStamp
{
    QDate date;
    QTime time;
    int sequence = 1;

    bool operator==(const BackupStamp&) const = default;
};

// Orders stamps from oldest to newest.
bool operator<(const BackupStamp& left, const BackupStamp& right);

// "tarvio-20261213-143005.mdb", and "tarvio-20261213-143005-2.mdb" for the
// second backup of that second.
QString BackupFileName(const BackupStamp& stamp);

// The stamp of a name that BackupFileName made; none for any other name, so
// no other file is ever taken for a backup of ours.
std::optional<BackupStamp> ParseBackupFileName(const QString& fileName);

} // namespace selvaro
