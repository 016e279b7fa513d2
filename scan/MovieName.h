#pragma once

#include <QString>
#include <QStringView>

namespace selvaro {

// Where a proposed movie's title came from.
enum class TitleSource {
    FileName,
    FolderName, // the file's own name said nothing (movie.mkv, 01.avi, a hash)
    Nfo,        // the <title> of a Kodi-style NFO beside it
};

// The operator's word for a title source: 文件名, 文件夹名, NFO.
QString TitleSourceText(TitleSource source);

// What a file or folder name says of its movie.
struct CleanedName
{
    QString title;        // release tags, web sites, the year and the part taken out
    int year = 0;         // 0: none
    int part = 0;         // 0: not a part; else its place: CD1, part1, 上 → 1; CD2, 中 → 2; 下 → 3
    bool generic = false; // the name does not name a movie: movie, video, 01, a hash, only tags
};

// Cleans a file or folder name (a known movie extension, or a Video CD's .dat,
// is dropped first).
// Pure: the same name always gives the same result within a year.
CleanedName CleanMovieName(QStringView name);

// The title of a movie file `fileName` in the folder `folderName`: the file's
// name, or the folder's when the file's is generic.
struct NamedMovie
{
    CleanedName name;
    TitleSource source = TitleSource::FileName;
};
NamedMovie NameMovieFile(QStringView fileName, QStringView folderName);

// Whether `fileName` ends in a movie extension (mkv mp4 avi ..., any case).
bool HasMovieExtension(QStringView fileName);

} // namespace selvaro
