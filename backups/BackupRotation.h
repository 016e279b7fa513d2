#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <optional>
#include <vector>

namespace selvaro {

// How many backups rotation keeps: the newest `newest` of all, and the newest
// of each of the last `days` days (today included).
struct RotationRule
{
    int newest = 20;
    int days = 30;
};

// One file of the backup folder, with when it was last written, as far as
// that is known.
struct BackupFile
{
    QString name;
    std::optional<QDateTime> modified;
};

// Which of the files in the backup folder go. Only names that BackupFileName
// makes take part; every other file is neither kept nor removed, it is simply
// not ours. Both lists are ordered from newest to oldest.
struct RotationPlan
{
    QStringList keep;
    QStringList remove;
};

// A backup counts as made at the earlier of the time in its name and the
// time its file was last written: a name copied in from elsewhere or a file
// touched later cannot make it look newer than it is. A backup made after
// `now` (a clock set back since, or a name from the future) is older than
// any other and belongs to no day, so it never holds a kept place for ever.
// `justMade`, the backup the rotation follows, is always kept.
RotationPlan PlanRotation(const std::vector<BackupFile>& files, const QDateTime& now, const QString& justMade = {},
                          RotationRule rule = {});

// The same by names alone, as of the end of `today`.
RotationPlan PlanRotation(const QStringList& fileNames, const QDate& today, RotationRule rule = {});

} // namespace selvaro
