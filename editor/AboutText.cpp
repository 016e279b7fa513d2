/*
 * Builds the About text from a fixed template, filling in the build's version macro, the catalog
 * folder with the platform's separators, and the Qt and SQLite versions.
 */
#include "editor/AboutText.h"

#include <QDir>
#include <QtGlobal>

#include <sqlite3.h>

namespace selvaro {

QString AboutText(const QString& catalogFolder)
{
    // qVersion and sqlite3_libversion report the libraries loaded at run time, not the headers the
    // program was built with.
    return QStringLiteral("Selvaro %1\n"
                          "多媒体服务器的影片目录编辑器。\n"
                          "\n"
                          "目录文件夹：%2\n"
                          "\n"
                          "本程序使用的软件和数据：\n"
                          "Qt %3：GNU LGPL 第 3 版\n"
                          "SQLite %4：公有领域\n"
                          "ICU（排序）：Unicode 许可证\n"
                          "Unihan 汉字读音数据（拼音查找）：Unicode 许可证\n"
                          "Noto Sans CJK 字体：SIL 开放字体许可证 1.1")
        .arg(QStringLiteral(SELVARO_VERSION), QDir::toNativeSeparators(catalogFolder),
             QString::fromLatin1(qVersion()), QString::fromLatin1(sqlite3_libversion()));
}

} // namespace selvaro
