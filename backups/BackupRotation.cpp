#include "BackupRotation.h"

#include "BackupName.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace selvaro {

RotationPlan PlanRotation(const QStringList& fileNames, const QDate& today, RotationRule rule)
{
    std::vector<std::pair<BackupStamp, QString>> ours;
    for (const QString& name : fileNames) {
        if (const std::optional<BackupStamp> stamp = ParseBackupFileName(name))
            ours.emplace_back(*stamp, name);
    }
    std::sort(ours.begin(), ours.end(), [](const auto& left, const auto& right) { return right.first < left.first; });

    // A day counts from today back to (days - 1) days before; a backup dated
    // after today (a clock set back meanwhile) belongs to no such day and is
    // kept only among the newest.
    const QDate firstDay = today.addDays(-(rule.days - 1));
    std::set<QDate> daysKept;
    RotationPlan plan;
    for (std::size_t index = 0; index < ours.size(); ++index) {
        const auto& [stamp, name] = ours[index];
        const bool amongNewest = index < std::size_t(std::max(rule.newest, 0));
        const bool newestOfItsDay =
            rule.days > 0 && stamp.date >= firstDay && stamp.date <= today && daysKept.insert(stamp.date).second;
        (amongNewest || newestOfItsDay ? plan.keep : plan.remove).append(name);
    }
    return plan;
}

} // namespace selvaro
