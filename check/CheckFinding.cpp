/*
 * Gives each finding kind the label the operator reads, which FindingsCsv writes in its first
 * column, and says which kinds are informational only.
 */
#include "check/CheckFinding.h"

namespace selvaro {

QString FindingKindName(FindingKind kind)
{
    switch (kind) {
    case FindingKind::Missing:
        return QStringLiteral("缺失");
    case FindingKind::Unreachable:
        return QStringLiteral("无法访问");
    case FindingKind::NotAPicture:
        return QStringLiteral("不是图片");
    case FindingKind::NotAFile:
        return QStringLiteral("不是文件");
    case FindingKind::SameTitleAndDate:
        return QStringLiteral("重复");
    case FindingKind::SameTitleOtherDate:
        return QStringLiteral("同名不同日期");
    case FindingKind::SameMovieFile:
        return QStringLiteral("共用影片文件");
    case FindingKind::SimilarTitle:
        return QStringLiteral("标题相近");
    case FindingKind::Stray:
        return QStringLiteral("多余文件");
    case FindingKind::BadDate:
        return QStringLiteral("日期格式");
    case FindingKind::NoMovieFiles:
        return QStringLiteral("没有影片文件");
    case FindingKind::NoTitle:
        return QStringLiteral("没有标题");
    case FindingKind::Unplayable:
        return QStringLiteral("无法播放");
    }
    // Reached only for a value outside the enumerators, which gets an empty label.
    return {};
}

bool IsInformational(FindingKind kind)
{
    // Every other kind, including SimilarTitle and Unplayable, counts as something to report.
    return kind == FindingKind::SameTitleOtherDate;
}

} // namespace selvaro
