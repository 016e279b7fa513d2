/*
 * Reads a side-car NFO file and pulls from it a movie's title, actor names, plot and genre,
 * turning every failure into a note instead of an error. ReadNfoFile opens the path only as a
 * regular file, checks its size, reads at most NfoSizeLimit bytes and hands them to ParseNfo.
 * ParseNfo walks Qt's XML events with a depth counter, keeps only the few known fields and returns
 * as soon as the root element closes.
 */
#include "scan/NfoFile.h"

#include "files/RegularFile.h"

#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {
namespace {

QString errorText(int error)
{
    // The errno value is shown with the C library's message, decoded from the local 8-bit
    // encoding.
    return QStringLiteral("错误 %1：%2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

NfoReading noted(const QString& note)
{
    // A reading with no movie carries only its note, so the caller can still go on with the scan.
    return NfoReading{std::nullopt, note};
}

} // namespace

NfoReading ReadNfoFile(const QString& path)
{
    const RegularFileOpening opening = OpenRegularFile(path);
    if (!opening.ok()) {
        // These two codes are taken to mean the path is something other than a regular file;
        // SpecialFileKind names what was found there.
        if (opening.error == EINVAL || opening.error == EISDIR)
            return noted(QStringLiteral("NFO 不是普通文件（%1），没有读取").arg(SpecialFileKind(opening.found)));
        return noted(QStringLiteral("NFO 无法打开（%1）").arg(errorText(opening.error)));
    }
    struct stat info {};
    if (::fstat(opening.fd.get(), &info) != 0)
        return noted(QStringLiteral("NFO 无法读取（%1）").arg(errorText(errno)));
    // The size is checked before anything is read. A file of exactly NfoSizeLimit bytes (1 << 20 =
    // 1048576) still passes.
    if (info.st_size > NfoSizeLimit)
        return noted(QStringLiteral("NFO 太大（%1 字节，超过 %2 字节），没有读取").arg(info.st_size).arg(NfoSizeLimit));
    // The buffer is one byte longer than the limit, so a file that grew after fstat fills it
    // completely and is caught below.
    QByteArray bytes(qsizetype(NfoSizeLimit) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(opening.fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        // A read cut short by a signal is retried; a read of zero bytes means end of file.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return noted(QStringLiteral("NFO 无法读取（%1）").arg(errorText(errno)));
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > NfoSizeLimit) // it grew since fstat
        return noted(QStringLiteral("NFO 太大（超过 %1 字节），没有读取").arg(NfoSizeLimit));
    bytes.truncate(filled);
    return ParseNfo(bytes);
}

NfoReading ParseNfo(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    // Expansion is limited to zero, in addition to the DTD check below.
    xml.setEntityExpansionLimit(0);
    const auto malformed = [&] {
        return noted(QStringLiteral("NFO 格式不对（第 %1 行：%2），没有采用").arg(xml.lineNumber()).arg(xml.errorString()));
    };
    NfoMovie movie;
    // Depth counts open elements: 1 is <movie>, 2 a field or <actor> directly inside it, and 3 an
    // actor's <name>.
    int depth = 0;
    bool inActor = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (!xml.entityDeclarations().isEmpty())
                return noted(QStringLiteral("NFO 声明了实体，没有读取"));
            break;
        case QXmlStreamReader::EntityReference:
            return noted(QStringLiteral("NFO 引用了未声明的实体，没有采用"));
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.name();
            if (depth == 1) {
                if (name != QLatin1String("movie"))
                    return noted(QStringLiteral("NFO 不是电影的资料（根元素是 <%1>），没有采用").arg(name));
                break;
            }
            if (depth == 2 && name == QLatin1String("actor")) {
                inActor = true;
                break;
            }
            // Any other element is passed over, but its children are still visited and counted in
            // depth.
            const bool field = (depth == 2 && (name == QLatin1String("title") || name == QLatin1String("plot")
                                               || name == QLatin1String("genre")))
                || (depth == 3 && inActor && name == QLatin1String("name"));
            if (!field)
                break;
            const QString which = name.toString();
            // With SkipChildElements the reader consumes everything up to and including this
            // element's end tag, so no EndElement event follows for it.
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            if (xml.hasError())
                return malformed();
            --depth; // readElementText read the end element
            // After the decrement, an actor's name leaves depth at 2 and a direct field leaves it
            // at 1. Each of title, plot and genre takes the first non-empty text:
            // <title></title><title>A</title> gives "A".
            if (depth == 2 && inActor) {
                if (!text.isEmpty())
                    movie.actors.append(text);
            } else if (which == QLatin1String("title") && movie.title.isEmpty()) {
                movie.title = text;
            } else if (which == QLatin1String("plot") && movie.plot.isEmpty()) {
                movie.plot = text;
            } else if (which == QLatin1String("genre") && movie.genre.isEmpty()) {
                movie.genre = text;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == 2 && inActor)
                inActor = false;
            // The reader stops as soon as the root closes, so trailing text after </movie> never
            // becomes a parse error.
            if (--depth == 0)
                return NfoReading{movie, {}}; // a link line may follow the document
            break;
        default:
            break;
        }
    }
    // Input ended before the root element closed: the reader's error is reported if it has one,
    // otherwise the NFO counts as empty.
    if (xml.hasError())
        return malformed();
    return noted(QStringLiteral("NFO 是空的，没有采用"));
}

} // namespace selvaro
