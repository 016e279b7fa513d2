#pragma once

#include "common/Result.h"

#include <QString>

namespace selvaro {

// What the editing commands, the fill buttons, the picture preview and the
// status line tell the operator. Each text is shown as it stands, to the character.

inline QString EntryIncompleteMessage()
{
    return QStringLiteral("有项目没有填，不能操作");
}

inline QString AddedMessage()
{
    return QStringLiteral("添加完成，要刷新选[OK]");
}

inline QString ChangedMessage()
{
    return QStringLiteral("修改完成，要刷新选[OK]");
}

inline QString DeleteQuestion(const QString& title)
{
    return QStringLiteral("是否真的删除[") + title + QStringLiteral("]电影记录");
}

inline QString DeleteFilesReminder(const QString& movieFiles, const QString& picture)
{
    return QStringLiteral("请手工删除电影文件[") + movieFiles + QStringLiteral("]与图片文件[") + picture
        + QStringLiteral("]");
}

inline QString DeletedMessage()
{
    return QStringLiteral("删除完成，要刷新选[OK]");
}

// An overwrite or a delete found no movie with the title it aimed at.
inline QString MovieNotFoundMessage(const QString& title)
{
    return QStringLiteral("没有找到[") + title + QStringLiteral("]电影记录");
}

// The catalog's own triggers (another program's rules) let the write change
// nothing: said plainly, never shown as done.
inline QString NothingAddedMessage()
{
    return QStringLiteral("没有添加：目录文件的触发器拒绝了这部电影，目录没有改变");
}

inline QString NothingChangedMessage(const QString& title)
{
    return QStringLiteral("没有修改[") + title + QStringLiteral("]电影记录：目录文件的触发器拒绝了修改");
}

inline QString NothingDeletedMessage(const QString& title)
{
    return QStringLiteral("没有删除[") + title + QStringLiteral("]电影记录：目录文件的触发器拒绝了删除");
}

// SQLite's own number for a fault of its locking protocol, which is what a
// network file system puts at risk.
inline constexpr int NetworkCatalogWarningNumber = 15;

// The catalog lies on a network file system: a warning, not an error; the
// window works on. `mount` reads as MountText gives it.
inline QString NetworkCatalogWarning(const QString& filePath, const QString& mount, bool walSwitchedOff)
{
    QString description = QStringLiteral("目录文件“%1”位于网络文件系统 %2 上。SQLite 在网络文件系统上的文件锁不可靠，"
                                         "媒体服务器或别的计算机同时写入时目录可能损坏。这里只使用回滚日志，不使用 WAL；"
                                         "建议把目录放在本机磁盘上。")
                              .arg(filePath, mount);
    if (walSwitchedOff)
        description += QStringLiteral("目录原来是 WAL 日志模式，已改回回滚日志。");
    return QStringLiteral("警告：目录在网络文件系统上\n错误号：%1\n描述：%2").arg(NetworkCatalogWarningNumber).arg(description);
}

inline QString PictureNotFoundMessage()
{
    return QStringLiteral("文件没有找到,请检查[图片网络路经]与[图片文件]");
}

// The backup taken before the run's first change of the catalog failed; the
// change waits for the operator's choice.
inline QString BackupFailedQuestion(const Failure& failure)
{
    return QStringLiteral("修改目录之前的备份没有成功，目录还没有修改。\n错误号：%1\n描述：%2\n\n"
                          "不备份也继续修改选[OK]，放弃修改选[Cancel]")
        .arg(failure.number)
        .arg(failure.description);
}

// The status line under the list: the movies, then the types, then (while a
// search is typed) how many the list shows.
inline QString MovieCountStatus(qsizetype movies)
{
    return QStringLiteral("一共有[%1]部电影；").arg(movies);
}

inline QString TypeCountStatus(qsizetype types)
{
    return QStringLiteral("共[%1]类").arg(types);
}

inline QString ShownCountStatus(qsizetype shown)
{
    return QStringLiteral("，显示[%1]部").arg(shown);
}

// Added while a search of many movies is still running.
inline QString SearchingStatus()
{
    return QStringLiteral("，正在查找……");
}

} // namespace selvaro
