#include "check/PictureHeader.h"

#include <QBuffer>
#include <QImageReader>

namespace selvaro {

bool LooksLikePicture(const QByteArray& header)
{
    // The formats posters come in, told at once without asking the plugins.
    static const QByteArray known[] = {
        QByteArrayLiteral("\xFF\xD8\xFF"),             // JPEG
        QByteArrayLiteral("\x89PNG\r\n\x1A\n"),        // PNG
        QByteArrayLiteral("GIF87a"), QByteArrayLiteral("GIF89a"),
        QByteArrayLiteral("BM"),                       // BMP
    };
    for (const QByteArray& magic : known) {
        if (header.startsWith(magic))
            return true;
    }
    if (header.isEmpty())
        return false;
    // Anything else is a picture when one of the loader's plugins claims it.
    QByteArray copy = header;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

} // namespace selvaro
