/*
 * Turns a backup stamp into its file name and back, and orders stamps. BackupFileName writes the
 * date, the time to the second, and the sequence only when it is above 1. ParseBackupFileName
 * accepts only that exact shape and rejects digits that form no real date or time.
 */
#include "backups/BackupName.h"

#include <QRegularExpression>

#include <tuple>

namespace selvaro {

namespace {

constexpr int MaxSequence = 9999;

} // namespace

bool operator<(const BackupStamp& left, const BackupStamp& right)
{
    // Compares date, then time, then sequence: 14:30:05 sequence 2 sorts after 14:30:05 sequence 1
    // and before 14:30:06 sequence 1.
    return std::tuple(left.date, left.time, left.sequence) < std::tuple(right.date, right.time, right.sequence);
}

QString BackupFileName(const BackupStamp& stamp)
{
    QString name = QStringLiteral("tarvio-") + stamp.date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
        + stamp.time.toString(QStringLiteral("HHmmss"));
    // Sequence 1 adds no suffix, which is why the pattern below accepts no "-1".
    if (stamp.sequence > 1)
        name += QLatin1Char('-') + QString::number(stamp.sequence);
    return name + QStringLiteral(".mdb");
}

std::optional<BackupStamp> ParseBackupFileName(const QString& fileName)
{
    // Exactly the names BackupFileName makes: no leading zero in the
    // sequence, and no "-1", which it never writes.
    static const QRegularExpression pattern(
        QStringLiteral("^tarvio-([0-9]{8})-([0-9]{6})(?:-([2-9]|[1-9][0-9]{1,3}))?\\.mdb$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    BackupStamp stamp;
    stamp.date = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
    stamp.time = QTime::fromString(match.captured(2), QStringLiteral("HHmmss"));
    // The pattern checks only digit counts, so "20261399" or "246000" gets this far and is
    // rejected here.
    if (!stamp.date.isValid() || !stamp.time.isValid())
        return std::nullopt;
    // Without a suffix the sequence keeps its default of 1.
    if (match.hasCaptured(3)) {
        stamp.sequence = match.captured(3).toInt();
        if (stamp.sequence > MaxSequence)
            return std::nullopt;
    }
    return stamp;
}

} // namespace selvaro
