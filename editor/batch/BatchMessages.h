#pragma once

#include "catalog/MovieBatch.h"

#include <QString>
#include <QStringList>

namespace selvaro {

// What the batch changes tell the operator.

// Nothing is chosen in the list (or a refresh emptied the choice).
inline Failure NothingSelectedFailure()
{
    return Failure{NoMovieChosen,
                   QStringLiteral("没有选中电影：请先在列表中选择电影（按住 Ctrl 或 Shift 单击可以选多部，Ctrl+A 全选）")};
}

inline Failure ReadOnlyBatchFailure()
{
    return Failure{13, QStringLiteral("目录不能写入（只读），不能修改电影")};
}

// As the first system asks before deleting one movie.
inline QString BatchDeleteQuestion(qsizetype movies)
{
    return QStringLiteral("是否真的删除所选的[%1]部电影记录").arg(movies);
}

inline QString MergeTypesQuestion(const QString& from, qsizetype movies, const QString& to)
{
    return QStringLiteral("类型[%1]已经有了。是否把类型[%2]的[%3]部电影并入[%1]？").arg(to, from).arg(movies);
}

inline QString TypeRenamedMessage(qsizetype movies, const QString& from, const QString& to)
{
    return QStringLiteral("已把[%1]部电影的类型[%2]改为[%3]。").arg(movies).arg(from, to);
}

// The files of many movies in one bracket of the reminder: each file once
// (movies often share one, and a movie's own list is joined by ";"), the
// first few, then how many more.
inline QString FileListForReminder(const QStringList& files)
{
    constexpr qsizetype shown = 10;
    QStringList named;
    for (const QString& joined : files)
        for (const QString& file : joined.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!named.contains(file))
                named.append(file);
    if (named.size() <= shown)
        return named.join(QLatin1Char(';'));
    return named.first(shown).join(QLatin1Char(';')) + QStringLiteral(";…（另外[%1]个）").arg(named.size() - shown);
}

} // namespace selvaro
