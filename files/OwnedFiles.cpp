/*
 * Decides whether a write to a path would land on one of the catalog folder's own files.
 * OwnedTargetFailure guards one CatalogPlace for the catalog's folder as given, and a second one
 * for its real folder when links lead elsewhere. followLinks resolves the target, and identityOf
 * compares device and inode. An existing target is matched against every file that collect
 * gathers, while a new name is judged by its folder's identity and by whatIsNamed.
 */
#include "files/OwnedFiles.h"

#include "files/FileFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {

namespace {

struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

// Links are followed, so a link yields the identity of what it leads to. An empty or unreachable
// path has no identity.
std::optional<Identity> identityOf(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

// Where a chain of symbolic links at `path` ends, even where nothing is
// there yet: a write through a dangling link creates that file.
QString followLinks(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    // Stops after 40 hops and returns the last path reached, so a loop of links still ends.
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray name = QFile::encodeName(current);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(name.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0)
            return current;
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        // A relative link is read against the link's own folder: /a/b/l pointing to ../c becomes
        // /a/c after cleaning.
        current = QDir::cleanPath(next.startsWith(u'/') ? next : QFileInfo(current).path() + u'/' + next);
    }
    return current;
}

// One owned file, or a family of them in a folder.
struct Owned
{
    QString what;
    QString path;
};

// The catalog's own names in one folder that holds it (its folder as given,
// and the folder its links lead to).
struct CatalogPlace
{
    QString folder;
    QString catalogName;

    // Maps a bare name in this folder to what it is to the catalog, or gives no value. The .access
    // and .damaged- prefixes accept any ending.
    std::optional<QString> whatIsNamed(const QString& name) const
    {
        if (name == catalogName)
            return QStringLiteral("目录文件");
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (name == catalogName + QLatin1String(suffix))
                return QStringLiteral("目录文件的日志文件");
        if (name == QLatin1String(OwnedSettingsFileName))
            return QStringLiteral("设置文件");
        if (name.startsWith(catalogName + QStringLiteral(".access")))
            return QStringLiteral("保留的 Access 原目录文件");
        if (name.startsWith(catalogName + QStringLiteral(".damaged-")))
            return QStringLiteral("保留的原目录文件");
        return std::nullopt;
    }

    void collect(std::vector<Owned>& owned) const
    {
        const QDir dir(folder);
        // The loop below may repeat names already listed here. A duplicate only repeats a
        // comparison, and a name with nothing there has no identity and matches nothing. Each name
        // in that loop is one whatIsNamed claims, so its dereference always has a value.
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (const std::optional<QString> what = whatIsNamed(name))
                owned.push_back({*what, dir.filePath(name)});
        }
        // Names that a link or a file of another kind holds, which the
        // listing above leaves out, are looked at by name too.
        for (const QString& name : {catalogName, catalogName + QStringLiteral("-journal"),
                                    catalogName + QStringLiteral("-wal"), catalogName + QStringLiteral("-shm"),
                                    QString::fromLatin1(OwnedSettingsFileName)})
            owned.push_back({*whatIsNamed(name), dir.filePath(name)});
        const QDir backups(dir.filePath(QLatin1String(OwnedBackupFolderName)));
        for (const QString& name : backups.entryList(QDir::Files | QDir::Hidden | QDir::System))
            owned.push_back({QStringLiteral("备份"), backups.filePath(name)});
    }
};

Failure refusal(const QString& shownPath, const QString& kind, const QString& what, const QString& ownedPath)
{
    // When the operator reached the owned file through a link, a hard link or another spelling,
    // the reason also names the owned path.
    const bool same = QFileInfo(shownPath).absoluteFilePath() == QFileInfo(ownedPath).absoluteFilePath();
    const QString reason = same
        ? QStringLiteral("这是%1，本程序写出的文件不会替换它，请另选文件").arg(what)
        : QStringLiteral("它就是%1“%2”（经由链接或另一个名字），本程序写出的文件不会替换它，请另选文件")
              .arg(what, QDir::toNativeSeparators(ownedPath));
    return FileFailure(QStringLiteral("不能写入"), kind, shownPath, EPERM, reason);
}

} // namespace

std::optional<Failure> OwnedTargetFailure(const QString& shownPath, const QString& catalogPath, const QString& kind,
                                          OwnedTargetUse use)
{
    const QFileInfo catalog(catalogPath);
    std::vector<CatalogPlace> places{{catalog.absolutePath(), catalog.fileName()}};
    // This path is empty when the catalog does not exist, and equal to the absolute path when no
    // link is on the way. Only otherwise is a second place added.
    if (const QString real = catalog.canonicalFilePath(); !real.isEmpty() && real != catalog.absoluteFilePath()) {
        const QFileInfo realInfo(real);
        places.push_back({realInfo.absolutePath(), realInfo.fileName()});
    }

    const QString target = followLinks(shownPath);
    if (const std::optional<Identity> existing = identityOf(target)) {
        std::vector<Owned> owned;
        for (const CatalogPlace& place : places)
            place.collect(owned);
        for (const Owned& file : owned) {
            // existing is engaged here, so a missing owned file, which has no identity, never
            // compares equal.
            if (identityOf(file.path) == existing)
                return refusal(shownPath, kind, file.what, file.path);
        }
    }

    // A new name: its folder and its name say whose it would be.
    const QFileInfo targetInfo(target);
    // The folder is compared by identity, so another path to the catalog folder counts as that
    // folder.
    const std::optional<Identity> folder = identityOf(targetInfo.absolutePath());
    if (!folder)
        return std::nullopt; // the write itself reports the missing folder
    for (const CatalogPlace& place : places) {
        const QString backups = QDir(place.folder).filePath(QLatin1String(OwnedBackupFolderName));
        // Only requests are refused for a new name in the backup folder. An existing backup was
        // already refused above in either use.
        if (use == OwnedTargetUse::Request && identityOf(backups) == folder)
            return refusal(shownPath, kind, QStringLiteral("备份文件夹中的文件"), targetInfo.absoluteFilePath());
        if (identityOf(place.folder) != folder)
            continue;
        // Example: writing /x/cat.db-wal, where /x links to the folder of catalog cat.db, matches
        // by folder identity and is refused under the journal files' label.
        if (const std::optional<QString> what = place.whatIsNamed(targetInfo.fileName()))
            return refusal(shownPath, kind, *what, QDir(place.folder).filePath(targetInfo.fileName()));
    }
    return std::nullopt;
}

} // namespace selvaro
