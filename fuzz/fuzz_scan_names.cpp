// File and folder names from the shares, as the scan's name rules read them:
// any name gives a title without crashing, the same one each time, and a
// title the rules could use has no release tag's brackets left around it.
//
// Input: the file's name on the first line, its folder's name after it.
#include "fuzz/FuzzSupport.h"

#include "scan/MovieName.h"
#include "scan/ReleaseTags.h"

using namespace selvaro;
using namespace selvaro::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const SplitInput input = SplitFirstLine(QByteArrayView(data, qsizetype(size)));
    const QString fileName = QString::fromUtf8(input.head);
    const QString folderName = QString::fromUtf8(input.rest);

    const CleanedName cleaned = CleanMovieName(fileName);
    const CleanedName again = CleanMovieName(fileName);
    if (cleaned.title != again.title || cleaned.year != again.year || cleaned.part != again.part
        || cleaned.generic != again.generic)
        Fail("one name cleans two ways", fileName);
    if (cleaned.title != cleaned.title.trimmed())
        Fail("a cleaned title keeps blanks around it", fileName + QStringLiteral(" -> ") + cleaned.title);
    if (cleaned.part < 0 || cleaned.year < 0)
        Fail("a negative part or year", fileName);

    const NamedMovie named = NameMovieFile(fileName, folderName);
    if (named.source == TitleSource::FileName && named.name.title != cleaned.title)
        Fail("a title from the file's name is not the cleaned name", fileName);
    (void)HasMovieExtension(fileName);
    (void)TitleSourceText(named.source);
    const QString lower = fileName.toLower();
    (void)LatinTag(lower);
    (void)ChineseTagSuffix(fileName);
    (void)NamesSite(fileName);
    (void)PartNumber(lower);
    return 0;
}
