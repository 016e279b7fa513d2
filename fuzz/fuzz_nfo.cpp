// An NFO beside a movie file, as any tool or person wrote it: it is read or
// left aside with a note, never a crash, the same from the file as from its
// bytes.
#include "fuzz/FuzzSupport.h"

#include "scan/NfoFile.h"

using namespace selvaro;
using namespace selvaro::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 256 * 1024)
        return 0;
    StartQt();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const NfoReading parsed = ParseNfo(bytes);
    if (!parsed.movie && parsed.note.isEmpty())
        Fail("an NFO left aside without a note");
    const NfoReading read = ReadNfoFile(WriteScratchFile(QStringLiteral("movie.nfo"), bytes));
    if (read.movie.has_value() != parsed.movie.has_value()
        || (read.movie && (read.movie->title != parsed.movie->title || read.movie->actors != parsed.movie->actors)))
        Fail("the file reads otherwise than its bytes");
    return 0;
}
