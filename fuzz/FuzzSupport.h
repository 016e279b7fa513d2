#pragma once

// What the fuzz targets share: a scratch folder on a memory file system, the
// input as files, and the input split into the pieces a target needs.

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace selvaro::fuzz {

// A property the target checks failed: libFuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "property failed: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// One folder for the whole run, on /dev/shm when there is one: the readers
// write and sync their files, which a disk would make slow.
inline const QString& ScratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/selvaro-fuzz-XXXXXX"));
        if (!made->isValid())
            Fail("no scratch folder");
        return made;
    }();
    static const QString path = folder->path();
    return path;
}

// `bytes` as the file `name` in the scratch folder, replacing what was there.
inline QString WriteScratchFile(const QString& name, QByteArrayView bytes)
{
    const QString path = ScratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), bytes.size()) != bytes.size())
        Fail("cannot write the scratch file", path);
    return path;
}

inline QByteArray ReadScratchFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The input split at its first line break: the head (a query, a folder) and
// the rest.
struct SplitInput
{
    QByteArrayView head;
    QByteArrayView rest;
};

inline SplitInput SplitFirstLine(QByteArrayView input)
{
    const qsizetype end = input.indexOf('\n');
    if (end < 0)
        return {input, {}};
    return {input.first(end), input.sliced(end + 1)};
}

// Qt wants its application object for plugins and locale data.
inline void StartQt()
{
    static int argc = 1;
    static char name[] = "selvaro-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace selvaro::fuzz
