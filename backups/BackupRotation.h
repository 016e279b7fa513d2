#pragma once

#include <QDate>
#include <QStringList>

namespace selvaro {

// How many backups rotation keeps: the newest `newest` of all, and the newest
// of each of the last `days` days (today included).
struct RotationRule
{
    int newest = 20;
    int days = 30;
};

// Which of the files in the backup folder go. Only names that BackupFileName
// makes take part; every other file is neither kept nor removed, it is simply
// not ours. Both lists are ordered from newest to oldest.
struct RotationPlan
{
    QStringList keep;
    QStringList remove;
};

RotationPlan PlanRotation(const QStringList& fileNames, const QDate& today, RotationRule rule = {});

} // namespace selvaro
