#pragma once

#include "scan/KnownMovies.h"
#include "scan/MovieName.h"
#include "catalog/MovieRecord.h"
#include "paths/MountTable.h"
#include "scan/NfoFile.h"
#include "scan/WatchedListing.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace selvaro {

// What a scan for new movies looks at and how it fills their fields.
struct ScanOptions
{
    QString movieFolder;   // the movie folder setting, as stored
    QString pictureFolder; // the picture folder setting, as stored
    // Local folders to scan; empty: the movie folder setting, reached
    // through its mount as the check reaches it.
    QStringList sources;
    QString chosenType;     // for a movie whose folder and NFO name no type
    bool dateFromFile = false; // each file's modification date instead of `today`
    QString today;          // yyyy-MM-dd
    QString defaultSynopsis;
    QString mountTable = QString::fromLatin1(SystemMountTable);
    // A folder on a network file system that gives no listing within this
    // long counts as a share that stopped answering.
    std::chrono::milliseconds timeLimit{5000};
    // Reads each folder; none: the file system itself.
    FolderLister lister;
    // Watch the clock on every folder, not only on network file systems.
    bool watchEveryFolder = false;
    // Read a side-car NFO and a movie file's date; none: the file system
    // itself. Under the same clock as the folders.
    std::function<NfoReading(const QString& path)> nfoReader;
    std::function<QString(const QString& path)> fileDate;
};

// One proposed movie.
struct ProposedMovie
{
    MovieRecord record;
    TitleSource source = TitleSource::FileName;
    bool titleInCatalog = false; // the catalog has a movie of this title already
    bool noPicture = false;
    int parts = 1;               // files joined into its file list
    QString note;                // an NFO left aside, and why
};

// A file or folder the scan passed over, and why.
struct SkippedFile
{
    QString path; // as this machine shows it
    QString reason;
};

struct ScanReport
{
    std::vector<ProposedMovie> movies; // by their file list
    std::vector<SkippedFile> skipped;  // by path
    // Folders that could not be reached: nothing is proposed from them.
    std::vector<SkippedFile> unreachable;
    qint64 moviesFiles = 0;     // movie files seen
    qint64 alreadyInCatalog = 0;
    bool cancelled = false;
};

struct ScanControl
{
    const std::atomic_bool* cancel = nullptr;
    // Folders read and movie files seen so far.
    std::function<void(qint64 folders, qint64 files)> progress;
};

// Walks the sources and proposes a movie for each movie file (or group of
// parts) that no movie of `known` names. Opens no movie file; reads NFOs
// only as regular files of a bounded size.
ScanReport ScanForNewMovies(const ScanOptions& options, const KnownMovies& known, const ScanControl& control);

} // namespace selvaro
