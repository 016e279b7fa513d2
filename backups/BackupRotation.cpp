/*
 * Decides which of a folder's backups rotation keeps. Names that do not parse as backups are
 * skipped. Each remaining file is dated, sorted newest first, then walked once. A file is kept if
 * it is the one just made, falls within the first `newest` places, or is the first one met for a
 * day in the window. The name-only overload delegates with no modification times, as of the end of
 * `today`.
 */
#include "backups/BackupRotation.h"

#include "backups/BackupName.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace selvaro {

namespace {

struct Candidate
{
    QString name;
    BackupStamp stamp;
    // The earlier of the name's time and the file's modification time.
    QDateTime made;
    bool justMade = false;
    bool future = false;
};

// Newest first: the backup just made, then those made by `now`, then those
// from the future; within each, by when made, then by name.
bool newerThan(const Candidate& left, const Candidate& right)
{
    // True sorts above false in the tuple, so the just-made file leads, and future files trail all
    // others.
    return std::tuple(left.justMade, !left.future, left.made, left.stamp)
           > std::tuple(right.justMade, !right.future, right.made, right.stamp);
}

} // namespace

RotationPlan PlanRotation(const std::vector<BackupFile>& files, const QDateTime& now, const QString& justMade,
                          RotationRule rule)
{
    std::vector<Candidate> ours;
    for (const BackupFile& file : files) {
        const std::optional<BackupStamp> stamp = ParseBackupFileName(file.name);
        if (!stamp)
            continue;
        QDateTime made(stamp->date, stamp->time);
        if (file.modified && file.modified->isValid() && *file.modified < made)
            made = *file.modified;
        ours.push_back({file.name, *stamp, made, file.name == justMade, made > now});
    }
    std::sort(ours.begin(), ours.end(), newerThan);

    const QDate today = now.date();
    // With days 30 and today on 13 December, the window starts on 14 November; with days 1, it is
    // today alone.
    const QDate firstDay = today.addDays(-(rule.days - 1));
    std::set<QDate> daysKept;
    RotationPlan plan;
    for (std::size_t index = 0; index < ours.size(); ++index) {
        const Candidate& backup = ours[index];
        const QDate day = backup.made.date();
        // The just-made file still takes an index place; a negative `newest` counts as 0.
        const bool amongNewest = backup.justMade || index < std::size_t(std::max(rule.newest, 0));
        const bool newestOfItsDay =
            rule.days > 0 && !backup.future && day >= firstDay && day <= today && daysKept.insert(day).second;
        (amongNewest || newestOfItsDay ? plan.keep : plan.remove).append(backup.name);
    }
    return plan;
}

RotationPlan PlanRotation(const QStringList& fileNames, const QDate& today, RotationRule rule)
{
    std::vector<BackupFile> files;
    for (const QString& name : fileNames)
        files.push_back({name, std::nullopt});
    // A time of 23:59:59.999 means nothing named for today counts as future.
    return PlanRotation(files, QDateTime(today, QTime(23, 59, 59, 999)), QString(), rule);
}

} // namespace selvaro
