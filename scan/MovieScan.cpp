// The scan: one folder at a time, its movie files grouped into movies, each
// new one given its title, type, picture, NFO fields, date and synopsis.
#include "scan/MovieScan.h"

#include "scan/NfoFile.h"
#include "catalog/MovieBatch.h"
#include "check/PathScan.h"
#include "paths/PickedPath.h"
#include "files/RegularFile.h"
#include "scan/ScanFolder.h"
#include "scan/StoredForm.h"
#include "scan/VideoCdFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

namespace selvaro {
namespace {

constexpr std::array pictureExtensions{"jpg", "jpeg", "png", "bmp", "gif", "webp"};

QString errorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("错误 %1：没有权限").arg(error);
    case ELOOP:
        return QStringLiteral("错误 %1：链接层数太多或形成循环").arg(error);
    default:
        return QStringLiteral("错误 %1：%2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// A share that stopped answering, rather than one folder closed to us.
bool isConnectionError(int error)
{
    switch (error) {
    case EIO:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ETIMEDOUT:
    case ECONNABORTED:
    case ECONNRESET:
    case ESTALE:
    case ENETDOWN:
    case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

// "sample" or "trailer", or their plurals ("Sampler" is neither), without
// regard to case.
bool isExtraWord(QStringView word)
{
    for (const QLatin1StringView extra : {QLatin1StringView("sample"), QLatin1StringView("trailer")}) {
        const bool plural = word.size() == extra.size() + 1 && (word.back() == u's' || word.back() == u'S');
        if ((word.size() == extra.size() || plural)
            && word.first(extra.size()).compare(extra, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Samples, trailers and extras: sample, trailer, 预告, 花絮 as a word of the
// name. One pass over the name: every file of a share comes through here.
bool isExtra(QStringView name)
{
    qsizetype wordStart = -1;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const char16_t c = i < name.size() ? name[i].unicode() : u'\0';
        const char16_t lower = c | 0x20;
        if ((lower >= u'a' && lower <= u'z') || (c >= u'0' && c <= u'9')) {
            if (wordStart < 0)
                wordStart = i;
            continue;
        }
        if (wordStart >= 0 && isExtraWord(name.sliced(wordStart, i - wordStart)))
            return true;
        wordStart = -1;
        const char16_t next = i + 1 < name.size() ? name[i + 1].unicode() : u'\0';
        if ((c == u'预' && next == u'告') || (c == u'花' && next == u'絮'))
            return true;
    }
    return false;
}

QString discStructure(QStringView name)
{
    for (const char* disc : {"VIDEO_TS", "BDMV"}) {
        if (name.compare(QLatin1StringView(disc), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(disc);
    }
    return {};
}

// What shares and NAS boxes keep for themselves.
bool isSystemFolder(QStringView name)
{
    if (name.startsWith(QLatin1Char('.')))
        return true;
    for (const char* system : {"@eaDir", "#recycle", "$RECYCLE.BIN", "System Volume Information", "lost+found", "#snapshot"}) {
        if (name.compare(QLatin1StringView(system), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The name's bytes as UTF-8; none when they do not decode.
std::optional<QString> decodedName(const QByteArray& bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A name that does not decode, shown with its odd bytes as \xNN.
QString shownName(const QByteArray& bytes)
{
    QString shown;
    for (const char c : bytes) {
        if (uchar(c) < 0x80 && uchar(c) >= 0x20)
            shown.append(QLatin1Char(c));
        else
            shown.append(QStringLiteral("\\x%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0')));
    }
    return shown;
}

QString folded(QStringView text)
{
    return text.toString().toCaseFolded();
}

QString joined(const QString& folder, const QString& name)
{
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

QString baseName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

struct Candidate
{
    QString name;
    QString local;
    QString stored;
    NamedMovie named;
    bool known = false;
};

struct Pending
{
    QString path;
    QString top; // the first folder below the scanned one, empty for the scanned one
};

class Scanner
{
public:
    Scanner(const ScanOptions& options, const KnownMovies& known, const ScanControl& control)
        : m_options(options), m_known(known), m_control(control),
          m_form(options.movieFolder, options.pictureFolder, options.mountTable)
    {
    }

    ScanReport Run()
    {
        if (m_options.sources.isEmpty()) {
            if (const std::optional<QString> root = movieFolderRoot())
                scanSource(*root, m_options.movieFolder);
        } else {
            // Every source is inside: a link may lead from one to another.
            // One on a share is taken as written, as asking could wait on it.
            for (const QString& source : m_options.sources) {
                const QString local = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
                const QString real = IsOnNetworkFileSystem(local, m_options.mountTable) ? QString()
                                                                                        : QFileInfo(local).canonicalFilePath();
                m_insides.append(real.isEmpty() ? local : real);
            }
            for (const QString& source : m_options.sources) {
                const QString local = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
                watchClock(IsOnNetworkFileSystem(local, m_options.mountTable));
                // A share's folder is asked only through the watch: even a
                // look at whether it exists can wait on a silent server.
                if (!m_watched) {
                    const QFileInfo info(local);
                    if (!info.exists()) {
                        unreachable(source, QStringLiteral("文件夹不存在"));
                        continue;
                    }
                    if (!info.isDir()) {
                        unreachable(source, QStringLiteral("不是文件夹"));
                        continue;
                    }
                }
                scanSource(local, source);
                if (m_report.cancelled)
                    break;
            }
        }
        std::sort(m_report.movies.begin(), m_report.movies.end(),
                  [](const ProposedMovie& a, const ProposedMovie& b) { return a.record.ul < b.record.ul; });
        std::sort(m_report.skipped.begin(), m_report.skipped.end(),
                  [](const SkippedFile& a, const SkippedFile& b) { return a.path < b.path; });
        return std::move(m_report);
    }

private:
    void unreachable(const QString& place, const QString& why)
    {
        m_report.unreachable.push_back({place, why});
    }

    // Whether the folders of the next source are listed under the clock.
    void watchClock(bool networkFileSystem)
    {
        m_watched.reset();
        m_sideSilent.clear();
        if (networkFileSystem || m_options.watchEveryFolder)
            m_watched.emplace(lister(), m_options.timeLimit, m_control.cancel);
    }

    FolderLister lister() const
    {
        return m_options.lister ? m_options.lister : FolderLister(&ReadScanFolder);
    }

    // A folder's listing; none when the share gave no answer in time (noted
    // in m_silent) or the scan was cancelled meanwhile.
    std::optional<ScanListing> list(const QString& folder)
    {
        if (!m_watched)
            return m_options.lister ? m_options.lister(folder) : ReadScanFolder(folder);
        WatchedListing::Answer answer = m_watched->List(folder);
        switch (answer.outcome) {
        case WatchedListing::Outcome::Listed:
            return std::move(answer.listing);
        case WatchedListing::Outcome::Cancelled:
            m_report.cancelled = true;
            return std::nullopt;
        case WatchedListing::Outcome::NoAnswer:
            break;
        }
        m_silent = NoAnswerDetail(QStringLiteral("文件夹 %1").arg(folder), m_options.timeLimit);
        return std::nullopt;
    }

    // A read of a file the listing found (a side-car, a movie's date), under
    // the same clock as the listings: none when the share gave no answer in
    // time (said in m_sideSilent; the source's later such reads are skipped,
    // each would wait as long) or the scan was cancelled.
    template <typename T>
    std::optional<T> sideRead(std::function<T()> read)
    {
        if (!m_watched)
            return read();
        if (!m_sideSilent.isEmpty())
            return std::nullopt;
        WatchedListing::Outcome outcome = WatchedListing::Outcome::Listed;
        std::optional<T> value = m_watched->Read<T>(std::move(read), &outcome);
        if (outcome == WatchedListing::Outcome::Cancelled)
            m_report.cancelled = true;
        else if (outcome == WatchedListing::Outcome::NoAnswer)
            m_sideSilent = NoAnswerDetail(QStringLiteral("文件"), m_options.timeLimit);
        return value;
    }

    // The movie folder setting's local folder, or none (reported) when it
    // cannot be reached.
    std::optional<QString> movieFolderRoot()
    {
        const FolderSetting& setting = m_form.Setting(0);
        const QString& stored = m_options.movieFolder;
        if (setting.base.isEmpty()) {
            unreachable(stored, QStringLiteral("没有设置电影文件夹（movesnetpath）"));
            return std::nullopt;
        }
        const StoredPathPlace& place = setting.place;
        switch (place.kind) {
        case StoredPathPlace::Kind::Unusable:
            unreachable(stored, QStringLiteral("电影文件夹设置不是本机能打开的路径"));
            return std::nullopt;
        case StoredPathPlace::Kind::ShareNotMounted:
            unreachable(stored, QStringLiteral("共享 %1 没有挂载").arg(place.share));
            return std::nullopt;
        case StoredPathPlace::Kind::OnShare: {
            watchClock(true);
            // An unmounted share leaves its empty mount point behind: ask the
            // share's root, as the check does, before trusting the folder.
            const std::optional<ScanListing> listed = list(place.root);
            if (!listed) {
                if (!m_report.cancelled)
                    unreachable(stored, QStringLiteral("共享 %1 无法访问（%2）").arg(place.share, m_silent));
                return std::nullopt;
            }
            const ScanListing& root = *listed;
            if (root.error != 0) {
                unreachable(stored, QStringLiteral("共享 %1 的根文件夹 %2 无法访问（%3）").arg(place.share, place.root, errorText(root.error)));
                return std::nullopt;
            }
            break;
        }
        case StoredPathPlace::Kind::Local:
            watchClock(IsOnNetworkFileSystem(place.local, m_options.mountTable));
            break;
        }
        return place.local;
    }

    void scanSource(const QString& root, const QString& shown)
    {
        const size_t moviesBefore = m_report.movies.size();
        const size_t skippedBefore = m_report.skipped.size();
        const qint64 knownBefore = m_report.alreadyInCatalog;
        std::vector<Pending> stack{{root, {}}};
        while (!stack.empty()) {
            if (m_control.cancel && m_control.cancel->load()) {
                m_report.cancelled = true;
                return;
            }
            const Pending folder = std::move(stack.back());
            stack.pop_back();
            const std::optional<ScanListing> listed = list(folder.path);
            if (!listed) {
                if (m_report.cancelled)
                    return;
                // Nothing from a share that stopped answering, as below.
                m_report.movies.resize(moviesBefore);
                m_report.skipped.resize(skippedBefore);
                m_report.alreadyInCatalog = knownBefore;
                unreachable(shown, QStringLiteral("扫描途中%1，这里的结果都没有采用").arg(m_silent));
                return;
            }
            const ScanListing& listing = *listed;
            if (listing.error != 0) {
                if (folder.path == root || isConnectionError(listing.error)) {
                    // Nothing from a share that stops answering: what is
                    // missing from its list would look new.
                    m_report.movies.resize(moviesBefore);
                    m_report.skipped.resize(skippedBefore);
                    m_report.alreadyInCatalog = knownBefore;
                    unreachable(shown, folder.path == root
                                           ? QStringLiteral("文件夹 %1 无法读取（%2）").arg(folder.path, errorText(listing.error))
                                           : QStringLiteral("扫描途中文件夹 %1 无法读取（%2），这里的结果都没有采用")
                                                 .arg(folder.path, errorText(listing.error)));
                    return;
                }
                skip(folder.path, QStringLiteral("文件夹无法读取（%1）").arg(errorText(listing.error)));
                continue;
            }
            if (folder.path == root)
                m_insides.append(listing.real.isEmpty() ? root : QFile::decodeName(listing.real));
            if (!m_visited.insert({listing.device, listing.inode}).second) {
                skip(folder.path, QStringLiteral("链接形成循环，这个文件夹已经扫描过"));
                continue;
            }
            ++m_folders;
            scanFolder(folder, folder.path == root, listing, stack);
            if (m_control.progress)
                m_control.progress(m_folders, m_report.moviesFiles);
        }
    }

    // Whether `real` lies in a folder being scanned.
    bool inside(const QString& real) const
    {
        return std::any_of(m_insides.begin(), m_insides.end(), [&](const QString& root) {
            return real == root || root == QLatin1String("/")
                   || (real.startsWith(root) && real.at(root.size()) == QLatin1Char('/'));
        });
    }

    void skip(const QString& path, const QString& reason)
    {
        m_report.skipped.push_back({path, reason});
    }

    void scanFolder(const Pending& folder, bool isRoot, const ScanListing& listing, std::vector<Pending>& stack)
    {
        const QString folderName = NamingFolder(folder.path);
        std::vector<Candidate> candidates;
        QHash<QString, QString> sideFiles; // pictures and NFOs beside the movies, by folded name
        for (const ScanEntry& entry : listing.entries) {
            const std::optional<QString> decoded = decodedName(entry.name);
            if (!decoded) {
                if (entry.kind == ScanEntry::Kind::Folder || HasMovieExtension(QString::fromLatin1(entry.name)))
                    skip(joined(folder.path, shownName(entry.name)),
                         QStringLiteral("名字不是有效的 UTF-8，无法写进目录；请先改名"));
                continue;
            }
            const QString& name = *decoded;
            const QString local = joined(folder.path, name);
            if (!entry.linkTarget.isEmpty() && !inside(QFile::decodeName(entry.linkTarget))) {
                // Never followed out of the share: nothing there is the catalog's.
                if (entry.kind == ScanEntry::Kind::Folder || HasMovieExtension(name))
                    skip(local, QStringLiteral("符号链接指向扫描的文件夹之外（%1），没有跟随").arg(QFile::decodeName(entry.linkTarget)));
                continue;
            }
            switch (entry.kind) {
            case ScanEntry::Kind::Folder:
                if (isSystemFolder(name))
                    break;
                if (const QString disc = discStructure(name); !disc.isEmpty())
                    skip(local, QStringLiteral("光盘结构（%1），没有收录；请手工添加").arg(disc));
                else if (isExtra(name))
                    skip(local, QStringLiteral("样片、预告片或花絮的文件夹，没有扫描"));
                else
                    stack.push_back({local, isRoot ? name : folder.top});
                break;
            case ScanEntry::Kind::File:
                if (HasMovieExtension(name) || entry.videoCd) {
                    ++m_report.moviesFiles;
                    if (isExtra(name)) {
                        skip(local, QStringLiteral("样片、预告片或花絮，没有收录"));
                        break;
                    }
                    QString stored = m_form.MovieFile(local);
                    if (const QString why = m_form.WhyUnstorable(local, stored, true); !why.isEmpty())
                        skip(local, why);
                    else
                        candidates.push_back({name, local, std::move(stored), {}, false});
                } else {
                    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                    const QStringView suffix = dot > 0 ? QStringView(name).sliced(dot + 1) : QStringView();
                    if (suffix.compare(QLatin1String("nfo"), Qt::CaseInsensitive) == 0 || isPicture(suffix))
                        sideFiles.insert(folded(name), name);
                }
                break;
            case ScanEntry::Kind::Special:
                if (HasMovieExtension(name))
                    skip(local, QStringLiteral("不是普通文件（%1），没有打开").arg(SpecialFileKind(entry.mode)));
                else if (name.endsWith(QLatin1String(".nfo"), Qt::CaseInsensitive))
                    sideFiles.insert(folded(name), name); // the NFO reader refuses it, with a note
                break;
            case ScanEntry::Kind::Broken:
                if (HasMovieExtension(name))
                    skip(local, QStringLiteral("链接无法访问（%1）").arg(errorText(entry.error)));
                break;
            }
        }
        if (candidates.empty())
            return;

        // Known files first: only the others need their names read.
        for (Candidate& candidate : candidates)
            candidate.known = m_known.NamesFile(candidate.stored, candidate.local);
        if (std::all_of(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.known; })) {
            m_report.alreadyInCatalog += qint64(candidates.size());
            return;
        }

        // New files are named; known ones only when a new file is a part,
        // since a part whose other parts are known is not a movie of its own.
        bool newPart = false;
        for (Candidate& candidate : candidates) {
            if (!candidate.known) {
                candidate.named = NameMovieFile(candidate.name, folderName);
                newPart = newPart || candidate.named.name.part > 0;
            }
        }
        if (newPart) {
            for (Candidate& candidate : candidates) {
                if (candidate.known)
                    candidate.named = NameMovieFile(candidate.name, folderName);
            }
        }

        // Parts of one movie: the same cleaned title, each with a part number.
        std::vector<std::vector<Candidate*>> movies;
        QHash<QString, size_t> partsOf;
        for (Candidate& candidate : candidates) {
            const CleanedName& cleaned = candidate.named.name;
            if (cleaned.part > 0 && !cleaned.title.isEmpty()) {
                const QString key = cleaned.title + QLatin1Char('\n') + QString::number(cleaned.year);
                if (const auto found = partsOf.constFind(key); found != partsOf.cend()) {
                    movies[found.value()].push_back(&candidate);
                    continue;
                }
                partsOf.insert(key, movies.size());
            }
            movies.push_back({&candidate});
        }
        const bool oneMovie = movies.size() == 1;
        for (std::vector<Candidate*>& files : movies) {
            std::sort(files.begin(), files.end(), [](const Candidate* a, const Candidate* b) {
                return std::pair(a->named.name.part, a->name) < std::pair(b->named.name.part, b->name);
            });
            const auto knownCount = std::count_if(files.begin(), files.end(), [](const Candidate* c) { return c->known; });
            if (knownCount == qsizetype(files.size())) {
                m_report.alreadyInCatalog += knownCount;
                continue;
            }
            if (knownCount > 0) {
                m_report.alreadyInCatalog += knownCount;
                for (const Candidate* file : files) {
                    if (!file->known)
                        skip(file->local, QStringLiteral("同一部电影的其他部分已在目录中，没有另外收录"));
                }
                continue;
            }
            propose(folder, files, oneMovie, sideFiles);
        }
    }

    static bool isPicture(QStringView suffix)
    {
        return std::any_of(pictureExtensions.begin(), pictureExtensions.end(), [&](const char* extension) {
            return suffix.compare(QLatin1StringView(extension), Qt::CaseInsensitive) == 0;
        });
    }

    void propose(const Pending& folder, const std::vector<Candidate*>& files, bool oneMovie,
                 const QHash<QString, QString>& sideFiles)
    {
        const Candidate& first = *files.front();
        ProposedMovie movie;
        movie.source = first.named.source;
        movie.parts = int(files.size());
        MovieRecord& record = movie.record;
        for (const Candidate* file : files)
            record.ul = WithPickedFile(record.ul, file->stored);
        record.name = first.named.name.title;
        if (record.name.isEmpty())
            record.name = baseName(first.name);

        const QString base = baseName(first.name);
        // `foldedName` is folded already: the extensions added to a folded
        // stem are lower-case ASCII.
        const auto beside = [&](const QString& foldedName) -> QString {
            if (sideFiles.isEmpty())
                return {};
            const auto found = sideFiles.constFind(foldedName);
            return found == sideFiles.cend() ? QString() : joined(folder.path, found.value());
        };
        const QString foldedBase = folded(base);

        QString genre;
        QString nfo = beside(foldedBase + QStringLiteral(".nfo"));
        if (nfo.isEmpty() && oneMovie)
            nfo = beside(QStringLiteral("movie.nfo"));
        if (!nfo.isEmpty()) {
            const std::optional<NfoReading> read =
                sideRead<NfoReading>([nfo, reader = m_options.nfoReader] { return reader ? reader(nfo) : ReadNfoFile(nfo); });
            const NfoReading reading = read ? *read : NfoReading{std::nullopt, m_sideSilent};
            if (reading.movie) {
                if (!reading.movie->title.isEmpty()) {
                    record.name = reading.movie->title;
                    movie.source = TitleSource::Nfo;
                }
                record.man = reading.movie->actors.join(QStringLiteral("；"));
                record.note = reading.movie->plot;
                genre = reading.movie->genre;
            } else {
                movie.note = QStringLiteral("%1：%2").arg(nfo, reading.note);
            }
        }

        if (!folder.top.isEmpty() && m_known.HasType(folder.top))
            record.type = folder.top;
        else if (!genre.isEmpty() && CheckTypeName(genre))
            record.type = genre; // an NFO's genre only where it could be typed as a type
        else
            record.type = m_options.chosenType;

        record.page = findPicture(foldedBase, record.name, oneMovie, !sideFiles.isEmpty(), beside);
        movie.noPicture = record.page.isEmpty();
        if (m_options.dateFromFile) {
            const QString local = first.local;
            record.date = sideRead<QString>([local, date = m_options.fileDate] {
                              return date ? date(local) : ModificationDate(local);
                          }).value_or(QString());
        }
        if (record.date.isEmpty())
            record.date = m_options.today;
        if (record.note.isEmpty())
            record.note = m_options.defaultSynopsis;
        movie.titleInCatalog = m_known.HasTitle(record.name);
        m_report.movies.push_back(std::move(movie));
    }

    template <typename Beside>
    QString findPicture(const QString& foldedBase, const QString& title, bool oneMovie, bool anyBeside, Beside&& beside)
    {
        const QHash<QString, QString>& pictures = pictureFolder();
        if (!pictures.isEmpty()) {
            for (const QString& stem : {foldedBase, folded(title)}) {
                for (const char* extension : pictureExtensions) {
                    const auto found = pictures.constFind(stem + QLatin1Char('.') + QLatin1StringView(extension));
                    if (found != pictures.cend())
                        return PickedFilePath(m_options.pictureFolder, found.value());
                }
            }
        }
        if (!anyBeside)
            return {};
        QStringList stems{foldedBase, foldedBase + QStringLiteral("-poster")};
        if (oneMovie)
            stems << QStringLiteral("poster") << QStringLiteral("folder") << QStringLiteral("cover");
        for (const QString& stem : stems) {
            for (const char* extension : pictureExtensions) {
                const QString local = beside(stem + QLatin1Char('.') + QLatin1StringView(extension));
                if (local.isEmpty())
                    continue;
                // A picture that would not read back as itself is no picture of the movie's.
                if (QString stored = m_form.Picture(local); m_form.WhyUnstorable(local, stored, false).isEmpty())
                    return stored;
            }
        }
        return {};
    }

    // The pictures directly in the picture folder setting, by folded name;
    // read once, on first need.
    const QHash<QString, QString>& pictureFolder()
    {
        if (m_picturesRead)
            return m_pictures;
        m_picturesRead = true;
        const FolderSetting& setting = m_form.Setting(1);
        if (setting.base.isEmpty() || setting.place.local.isEmpty())
            return m_pictures;
        // Listed under a clock of its own: the picture folder may lie on
        // another share than the folder scanned.
        std::optional<ScanListing> listing;
        if (setting.place.kind == StoredPathPlace::Kind::OnShare || m_options.watchEveryFolder
            || IsOnNetworkFileSystem(setting.place.local, m_options.mountTable)) {
            WatchedListing watch(lister(), m_options.timeLimit, m_control.cancel);
            WatchedListing::Answer answer = watch.List(setting.place.local);
            if (answer.outcome == WatchedListing::Outcome::NoAnswer)
                skip(setting.place.local,
                     QStringLiteral("图片文件夹：%1，没有从中找图片")
                         .arg(NoAnswerDetail(QStringLiteral("文件夹 %1").arg(setting.place.local), m_options.timeLimit)));
            if (answer.outcome == WatchedListing::Outcome::Listed)
                listing = std::move(answer.listing);
        } else {
            listing = lister()(setting.place.local);
        }
        if (!listing)
            return m_pictures;
        for (const ScanEntry& entry : listing->entries) {
            if (entry.kind != ScanEntry::Kind::File)
                continue;
            const std::optional<QString> name = decodedName(entry.name);
            if (!name)
                continue;
            const qsizetype dot = name->lastIndexOf(QLatin1Char('.'));
            // Stored as the folder setting, a backslash and the name: a backslash in the name would split it.
            if (dot > 0 && isPicture(QStringView(*name).sliced(dot + 1)) && !name->contains(QLatin1Char('\\'))
                && std::none_of(name->begin(), name->end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
                m_pictures.insert(folded(*name), *name);
        }
        return m_pictures;
    }

    const ScanOptions& m_options;
    const KnownMovies& m_known;
    const ScanControl& m_control;
    StoredForm m_form;
    ScanReport m_report;
    std::set<std::pair<dev_t, ino_t>> m_visited;
    qint64 m_folders = 0;
    QHash<QString, QString> m_pictures;
    bool m_picturesRead = false;
    std::optional<WatchedListing> m_watched;
    QString m_silent; // what gave no answer, as the report says it
    QString m_sideSilent; // a file read that gave no answer in this source
    QStringList m_insides; // the real paths of the folders scanned
};

} // namespace

ScanReport ScanForNewMovies(const ScanOptions& options, const KnownMovies& known, const ScanControl& control)
{
    return Scanner(options, known, control).Run();
}

} // namespace selvaro
