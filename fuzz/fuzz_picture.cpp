// Any bytes as a picture file: the check's header test and the preview's
// loader give a clear answer, never a crash; a file the loader shows is one
// the check takes for a picture.
#include "fuzz/FuzzSupport.h"

#include "check/PictureHeader.h"
#include "toolkit/PictureLoader.h"

#include <QGuiApplication>

using namespace selvaro;
using namespace selvaro::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The loader's plugins want a Gui application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "selvaro-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool picture = LooksLikePicture(bytes.first(std::min<qsizetype>(bytes.size(), PictureHeaderSize)));
    const QString path = WriteScratchFile(QStringLiteral("picture"), bytes);
    static ImageFileLoader loader;
    const Result<QImage> loaded = loader.LoadPicture(path, QSize(160, 120));
    if (loaded && !picture)
        Fail("the preview shows a file the check calls no picture");
    if (loaded && (loaded.value().width() > 160 || loaded.value().height() > 120))
        Fail("the preview did not fit the picture into its box");
    return 0;
}
