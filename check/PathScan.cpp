// The file-system half of the check, on a thread of its own. Every call goes
// through the channel's bookkeeping first, so the check can tell a call that
// hangs, give up on this thread and start another behind it.
#include "check/PathScan.h"

#include "check/FolderIndex.h"
#include "check/PictureHeader.h"

#include <QHash>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

namespace selvaro {
namespace {

std::atomic_int runningScans{0};

using Kind = StoredPathPlace::Kind;

QString errorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("错误 %1：没有权限").arg(error);
    case EIO:
        return QStringLiteral("错误 %1：输入/输出错误").arg(error);
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ETIMEDOUT:
    case ECONNABORTED:
    case ECONNRESET:
    case ESTALE:
        return QStringLiteral("错误 %1：网络共享的连接已断开").arg(error);
    default:
        return QStringLiteral("错误 %1：%2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// Windows' own files that every share grows by itself.
bool isSystemFile(const QString& name)
{
    return name.startsWith(QLatin1Char('.')) || name.compare(QLatin1String("Thumbs.db"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("desktop.ini"), Qt::CaseInsensitive) == 0;
}

struct Stop
{
};

// What a folder showed: a problem, or that it can be read (with its names
// when it is a folder setting).
struct FolderState
{
    QString problem;
    bool listed = false;
    FolderIndex index;
};

class Scan
{
public:
    Scan(ScanInput input, QSet<QString> hung, std::shared_ptr<ScanChannel> channel)
        : m_input(std::move(input)), m_hung(std::move(hung)), m_channel(std::move(channel))
    {
    }

    void Run(ScanPosition from)
    {
        try {
            if (!from.inStrays)
                scanPaths(from);
            scanStrays(from.inStrays ? from.strayFolder : 0);
            std::lock_guard lock(m_channel->mutex);
            if (!m_channel->abandoned) {
                publish();
                m_channel->finished = true;
            }
        } catch (const Stop&) {
        }
    }

private:
    void scanPaths(const ScanPosition& from)
    {
        const std::vector<MovieRecord>& movies = *m_input.movies;
        for (qsizetype m = from.movie; m < qsizetype(movies.size()); ++m) {
            if (m + 1 < qsizetype(movies.size()))
                prefetchNames(movies[size_t(m + 1)]);
            qsizetype piece = 0;
            ForEachMoviePath(movies[size_t(m)], [&](QStringView stored, bool picture) {
                const qsizetype p = piece++;
                if (m == from.movie && p < from.piece)
                    return;
                m_position = ScanPosition{m, p, false, 0};
                checkPath(m, stored, picture);
                ++m_pathsDone;
            });
            if ((m & 255) == 0)
                checkStop();
        }
    }

    // The next movie's names in folders already listed: their lookups are
    // under way while this movie's files are read.
    void prefetchNames(const MovieRecord& movie) const
    {
        ForEachMoviePath(movie, [&](QStringView stored, bool) {
            const LocatedPath located = m_input.locator->Locate(stored);
            if (!located.in)
                return;
            for (const LastFolder& last : m_lastFolders) {
                if (last.state && last.state->listed && last.path == located.Folder()) {
                    last.state->index.Prefetch(EncodedName(located.name).View());
                    return;
                }
            }
        });
    }

    void checkPath(qsizetype movie, QStringView stored, bool picture)
    {
        const LocatedPath located = m_input.locator->Locate(stored);
        const StoredPathPlace& place = located.Place();
        auto report = [&](FindingKind kind, const QString& detail) {
            const MovieRecord& record = (*m_input.movies)[size_t(movie)];
            emitFinding(Finding{kind, movie, record.type, record.name, stored.toString(), detail});
        };

        switch (place.kind) {
        case Kind::Unusable:
            return report(FindingKind::Unreachable, QStringLiteral("不是本机能打开的路径（应为 \\\\服务器\\共享\\… 或本机的绝对路径）"));
        case Kind::ShareNotMounted:
            return report(FindingKind::Unreachable, QStringLiteral("共享 %1 没有挂载").arg(place.share));
        case Kind::OnShare:
            if (const QString problem = rootProblem(place); !problem.isEmpty())
                return report(FindingKind::Unreachable, problem);
            break;
        case Kind::Local:
            break;
        }

        const QString& folderPath = located.Folder();
        const QString& key = hangKey(place, folderPath);
        const QString& where = cachedHangPlace(place, folderPath, key);
        if (m_hung.contains(key))
            return report(FindingKind::Unreachable, NoAnswerDetail(where, m_input.timeLimit));
        FolderState& folder = folderState(folderPath, located.setting >= 0, key, where);
        if (!folder.problem.isEmpty())
            return report(FindingKind::Unreachable, folder.problem);

        EntryKind kind = EntryKind::Unknown;
        if (folder.listed)
            kind = folder.index.Find(EncodedName(located.name).View(), true);
        const bool listedAsFile = kind == EntryKind::File;
        if (kind == EntryKind::Unknown) {
            // Not in the listing by this spelling (a share may match names
            // without regard to case), a link, or no listing: ask the file.
            const EntryStatus status = call(key, where, [&] { return m_input.fileSystem->Status(located.LocalPath()); });
            if (status.kind == EntryKind::Unknown)
                return report(FindingKind::Unreachable, QStringLiteral("无法读取 %1（%2）").arg(located.LocalPath(), errorText(status.error)));
            kind = status.kind;
        }

        switch (kind) {
        case EntryKind::Absent:
            return report(FindingKind::Missing, QStringLiteral("文件不存在：%1").arg(located.LocalPath()));
        case EntryKind::Folder:
            return report(picture ? FindingKind::NotAPicture : FindingKind::NotAFile, QStringLiteral("这是一个文件夹"));
        case EntryKind::Special:
            return report(picture ? FindingKind::NotAPicture : FindingKind::NotAFile,
                          QStringLiteral("这不是普通文件（管道、设备或套接字），没有打开它"));
        case EntryKind::File:
        case EntryKind::Unknown:
            break;
        }
        if (picture) {
            const FileHeader header = call(key, where, [&] {
                return m_input.fileSystem->ReadHeader(folderPath, located.name, PictureHeaderSize, listedAsFile);
            });
            if (!header.regular)
                return report(FindingKind::NotAPicture, QStringLiteral("这不是普通文件（管道、设备或套接字），没有读取它"));
            if (header.error != 0)
                return report(FindingKind::Unreachable, QStringLiteral("无法读取图片文件（%1）").arg(errorText(header.error)));
            if (header.bytes.isEmpty())
                return report(FindingKind::NotAPicture, QStringLiteral("文件是空的"));
            if (!LooksLikePicture(header.bytes))
                return report(FindingKind::NotAPicture, QStringLiteral("文件开头不是图片格式"));
        }
        ++m_present;
    }

    // Why the share's root cannot be used, or empty when it can.
    QString rootProblem(const StoredPathPlace& place)
    {
        if (m_hung.contains(place.root))
            return NoAnswerDetail(hangPlace(place, place.root), m_input.timeLimit);
        const auto known = m_roots.constFind(place.root);
        if (known != m_roots.constEnd())
            return known.value();

        QString problem;
        const QString where = hangPlace(place, place.root);
        const EntryStatus status = call(place.root, where, [&] { return m_input.fileSystem->Status(place.root); });
        if (status.kind == EntryKind::Absent)
            problem = QStringLiteral("共享 %1 的根文件夹 %2 不存在（共享可能已断开）").arg(place.share, place.root);
        else if (status.kind == EntryKind::Unknown)
            problem = QStringLiteral("共享 %1 的根文件夹 %2 无法访问（%3）").arg(place.share, place.root, errorText(status.error));
        else if (status.kind != EntryKind::Folder)
            problem = QStringLiteral("共享 %1 的根 %2 不是文件夹").arg(place.share, place.root);
        else if (const FolderListing listing = call(place.root, where, [&] { return m_input.fileSystem->List(place.root, false); });
                 listing.error != 0)
            problem = QStringLiteral("共享 %1 的根文件夹 %2 无法读取（%3）").arg(place.share, place.root, errorText(listing.error));
        m_roots.insert(place.root, problem);
        return problem;
    }

    FolderState& folderState(const QString& folder, bool wantEntries, const QString& key, const QString& where)
    {
        // The paths of one folder follow each other, movie files and pictures in turn.
        for (const LastFolder& last : m_lastFolders) {
            if (last.state && last.path == folder)
                return *last.state;
        }
        std::shared_ptr<FolderState>& known = m_folders[folder];
        if (!known) {
            known = std::make_shared<FolderState>();
            FolderListing listing = call(key, where, [&] { return m_input.fileSystem->List(folder, wantEntries); });
            if (listing.error == ENOENT || listing.error == ENOTDIR)
                known->problem = QStringLiteral("文件夹 %1 不存在").arg(folder);
            else if (listing.error != 0)
                known->problem = QStringLiteral("文件夹 %1 无法读取（%2）").arg(folder, errorText(listing.error));
            else if (wantEntries) {
                known->listed = true;
                known->index = FolderIndex(std::move(listing));
            }
        }
        std::swap(m_lastFolders[0], m_lastFolders[1]);
        m_lastFolders[0] = LastFolder{folder, known.get()};
        return *known;
    }

    void scanStrays(int fromFolder)
    {
        std::shared_ptr<const NamedFiles> named = waitForNames();
        const auto& settings = m_input.locator->Settings();
        for (int i = fromFolder; i < 2; ++i) {
            m_position = ScanPosition{0, 0, true, i};
            const FolderSetting& setting = settings[size_t(i)];
            if (setting.base.isEmpty())
                continue;
            // Both settings on one folder: its names were all gathered under the first.
            if (i == 1 && settings[0].place.kind == setting.place.kind && !setting.place.local.isEmpty()
                && settings[0].place.local == setting.place.local)
                continue;
            scanStrayFolder(setting, *named, i);
        }
    }

    void scanStrayFolder(const FolderSetting& setting, const NamedFiles& named, int which)
    {
        const StoredPathPlace& place = setting.place;
        auto unreachable = [&](const QString& why) {
            emitFinding(Finding{FindingKind::Unreachable, -1, {}, {}, setting.stored, why + QStringLiteral("；没有检查这个文件夹里的多余文件")});
        };
        switch (place.kind) {
        case Kind::Unusable:
            return unreachable(QStringLiteral("文件夹设置不是本机能打开的路径"));
        case Kind::ShareNotMounted:
            return unreachable(QStringLiteral("共享 %1 没有挂载").arg(place.share));
        case Kind::OnShare:
            if (const QString problem = rootProblem(place); !problem.isEmpty())
                return unreachable(problem);
            break;
        case Kind::Local:
            break;
        }
        const QString key = hangKey(place, place.local);
        const QString where = hangPlace(place, place.local);
        if (m_hung.contains(key))
            return unreachable(NoAnswerDetail(where, m_input.timeLimit));
        const FolderState& folder = folderState(place.local, true, key, where);
        if (!folder.problem.isEmpty())
            return unreachable(folder.problem);

        const QChar separator = setting.base.startsWith(QLatin1String("\\\\")) ? QLatin1Char('\\') : QLatin1Char('/');
        std::vector<QString> strays;
        // A name some movie spells exactly was marked when its path was checked.
        folder.index.ForEachUnmarked([&](QByteArrayView bytes, EntryKind kind) {
            const QString name = QString::fromUtf8(bytes); // as QFile::decodeName reads it
            if (isSystemFile(name) || named.Names(which, name))
                return;
            if (kind == EntryKind::Unknown)
                kind = call(key, where, [&] { return m_input.fileSystem->Status(place.local + QLatin1Char('/') + name); }).kind;
            if (kind == EntryKind::File)
                strays.push_back(name);
        });
        std::sort(strays.begin(), strays.end()); // by name, whatever order the folder lists them in
        for (const QString& name : strays)
            emitFinding(Finding{FindingKind::Stray, -1, {}, {}, setting.base + separator + name,
                                QStringLiteral("没有影片用到这个文件")});
    }

    std::shared_ptr<const NamedFiles> waitForNames()
    {
        std::unique_lock lock(m_channel->mutex);
        publish();
        m_channel->wake.wait(lock, [&] { return m_channel->named || m_channel->abandoned || m_channel->cancelled; });
        if (m_channel->abandoned || m_channel->cancelled)
            throw Stop{};
        return m_channel->named;
    }

    static const QString& hangKey(const StoredPathPlace& place, const QString& folder)
    {
        return place.kind == Kind::OnShare ? place.root : folder;
    }

    // hangPlace for the path at hand: the paths of one folder follow each
    // other, movie files and pictures in turn, so the texts of the last two
    // are kept rather than made once a path.
    const QString& cachedHangPlace(const StoredPathPlace& place, const QString& folder, const QString& key)
    {
        for (const PlaceText& made : m_places) {
            if (made.made && made.kind == place.kind && made.key == key)
                return made.text;
        }
        std::swap(m_places[0], m_places[1]);
        m_places[0] = PlaceText{true, key, place.kind, hangPlace(place, folder)};
        return m_places[0].text;
    }

    static QString hangPlace(const StoredPathPlace& place, const QString& folder)
    {
        return place.kind == Kind::OnShare ? QStringLiteral("共享 %1").arg(place.share) : QStringLiteral("文件夹 %1").arg(folder);
    }

    // Runs one file-system call with the check watching the clock.
    template <typename Call>
    std::invoke_result_t<Call&> call(const QString& key, const QString& where, Call&& fileSystemCall)
    {
        {
            std::lock_guard lock(m_channel->mutex);
            if (m_channel->abandoned || m_channel->cancelled)
                throw Stop{};
            publish();
            m_channel->inCall = true;
            m_channel->callStart = std::chrono::steady_clock::now();
            m_channel->callKey = key;
            m_channel->callPlace = where;
            m_channel->position = m_position;
        }
        auto result = fileSystemCall();
        std::lock_guard lock(m_channel->mutex);
        if (m_channel->abandoned || m_channel->cancelled)
            throw Stop{};
        m_channel->inCall = false;
        return result;
    }

    void checkStop()
    {
        std::lock_guard lock(m_channel->mutex);
        if (m_channel->abandoned || m_channel->cancelled)
            throw Stop{};
        publish();
    }

    // With the channel locked: the counters as they stand.
    void publish()
    {
        m_channel->pathsDone = m_pathsDone;
        m_channel->present = m_present;
    }

    void emitFinding(Finding finding)
    {
        std::lock_guard lock(m_channel->mutex);
        if (m_channel->abandoned || m_channel->cancelled)
            throw Stop{};
        m_channel->findings.push_back(std::move(finding));
    }

    ScanInput m_input;
    QSet<QString> m_hung;
    std::shared_ptr<ScanChannel> m_channel;
    ScanPosition m_position;
    qint64 m_pathsDone = 0;
    qint64 m_present = 0;
    QHash<QString, QString> m_roots; // share root -> problem, empty when usable
    QHash<QString, std::shared_ptr<FolderState>> m_folders; // shared: an entry stays put as others are added
    struct LastFolder
    {
        QString path;
        FolderState* state = nullptr;
    };
    std::array<LastFolder, 2> m_lastFolders; // the latest first
    struct PlaceText
    {
        bool made = false;
        QString key;
        Kind kind = Kind::Unusable;
        QString text;
    };
    std::array<PlaceText, 2> m_places; // the latest first
};

} // namespace

void StartScan(ScanInput input, ScanPosition from, QSet<QString> hung, std::shared_ptr<ScanChannel> channel)
{
    ++runningScans;
    std::thread([input = std::move(input), from, hung = std::move(hung), channel = std::move(channel)]() mutable {
        {
            Scan scan(std::move(input), std::move(hung), channel);
            scan.Run(from);
        }
        channel->wake.notify_all();
        --runningScans;
    }).detach();
}

int RunningScans()
{
    return runningScans.load();
}

QString NoAnswerDetail(const QString& place, std::chrono::milliseconds timeLimit)
{
    const double seconds = double(timeLimit.count()) / 1000.0;
    return QStringLiteral("%1 在 %2 秒内没有应答").arg(place).arg(seconds);
}

} // namespace selvaro
