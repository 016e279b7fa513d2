// selvaro-demo <program folder>: lays a small demo catalog beside the program
// for its first run: tarvio.mdb with a few movies of a few types, a poster for
// each in demo-pictures/, and mediaserver.ini naming the two demo folders.
// An existing catalog, settings file or picture is never touched.
#include "catalog/CatalogStore.h"
#include "scripts/demo-catalog/DemoMovies.h"
#include "scripts/demo-catalog/DemoPicture.h"
#include "files/DurableFile.h"
#include "editor/FailureMessage.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>

namespace {

using namespace selvaro;

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
}

int fail(const QString& line)
{
    std::fprintf(stderr, "selvaro-demo: %s\n", line.toLocal8Bit().constData());
    return 1;
}

// A poster is written whole and synced, or not at all; a picture already
// at its path is never replaced.
Status writePoster(const demo::DemoMovie& movie, const QString& path)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !demo::DrawPoster(movie).save(&buffer, "PNG"))
        return Failure{EIO, QStringLiteral("无法生成图片“%1”").arg(QDir::toNativeSeparators(path))};
    DurableWriteOptions options;
    options.fileKind = QStringLiteral("图片");
    options.mustNotExist = true;
    return WriteFileDurably(path, png, options);
}

} // namespace

int main(int argc, char* argv[])
{
    // Posters are drawn off screen; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    IgnoreFileSizeLimitSignal();
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: selvaro-demo <program folder>\n");
        return 2;
    }
    const QDir programFolder(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    if (!programFolder.exists())
        return fail(QStringLiteral("no such folder: %1").arg(programFolder.path()));

    const QString pictureFolder = programFolder.filePath(QStringLiteral("demo-pictures"));
    const QString movieFolder = programFolder.filePath(QStringLiteral("demo-movies"));
    if (!QDir().mkpath(pictureFolder) || !QDir().mkpath(movieFolder))
        return fail(QStringLiteral("cannot create the demo folders in %1").arg(programFolder.path()));

    for (const demo::DemoMovie& movie : demo::DemoMovies()) {
        const QString path = QDir(pictureFolder).filePath(movie.pictureFile);
        if (QFileInfo::exists(path))
            continue;
        if (Status written = writePoster(movie, path); !written)
            return fail(FailureMessage(written.failure()));
    }

    // The tiny videos made at build time, copied beside the other movie
    // files; a file already there is kept.
    const QDir videos(QCoreApplication::applicationDirPath() + QStringLiteral("/demo-videos"));
    for (const demo::DemoVideoMovie& movie : demo::DemoVideoMovies()) {
        const QString target = QDir(movieFolder).filePath(movie.movieFile);
        if (videos.exists(movie.movieFile) && !QFileInfo::exists(target) && !QFile::copy(videos.filePath(movie.movieFile), target))
            return fail(QStringLiteral("cannot copy the demo video %1").arg(target));
    }

    const QString settingsPath = programFolder.filePath(QString::fromUtf8(SettingsFileName));
    if (QFileInfo::exists(settingsPath)) {
        say(QStringLiteral("kept the existing settings file %1").arg(settingsPath));
    } else {
        const QString section = QString::fromUtf8(SettingsSection);
        for (const auto& [key, value] : {std::pair{PictureFolderKey, pictureFolder}, std::pair{MovieFolderKey, movieFolder}}) {
            if (Status written = WriteSetting(settingsPath, section, QString::fromUtf8(key), value); !written)
                return fail(FailureMessage(written.failure()));
        }
        say(QStringLiteral("wrote the demo settings file %1").arg(settingsPath));
    }

    const QString catalogPath = programFolder.filePath(QString::fromUtf8(CatalogFileName));
    if (QFileInfo::exists(catalogPath)) {
        say(QStringLiteral("kept the existing catalog %1").arg(catalogPath));
        return 0;
    }
    Result<CatalogConnection> catalog = OpenCatalog(programFolder.path());
    if (!catalog)
        return fail(FailureMessage(catalog.failure()));
    for (const demo::DemoMovie& movie : demo::DemoMovies()) {
        // Local folders are joined with "/", so the paths open as they are.
        const MovieRecord record{movie.type,
                                 QDir(movieFolder).filePath(movie.movieFile),
                                 movie.title,
                                 movie.actors,
                                 QDir(pictureFolder).filePath(movie.pictureFile),
                                 movie.date,
                                 movie.synopsis};
        const Result<WriteOutcome> appended = AppendMovie(catalog.value(), record);
        if (!appended)
            return fail(FailureMessage(appended.failure()));
        if (appended.value() != WriteOutcome::Done)
            return fail(QStringLiteral("the catalog's triggers dropped the movie %1").arg(record.name));
    }
    qsizetype added = qsizetype(demo::DemoMovies().size());
    for (const demo::DemoVideoMovie& movie : demo::DemoVideoMovies()) {
        const QString file = QDir(movieFolder).filePath(movie.movieFile);
        if (!QFileInfo::exists(file))
            continue;
        const MovieRecord record{movie.type, file, movie.title, movie.actors, {}, movie.date, movie.synopsis};
        const Result<WriteOutcome> appended = AppendMovie(catalog.value(), record);
        if (!appended)
            return fail(FailureMessage(appended.failure()));
        ++added;
    }
    say(QStringLiteral("wrote the demo catalog %1 (%2 movies)").arg(catalogPath).arg(added));
    return 0;
}
