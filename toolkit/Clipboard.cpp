/*
 * Reads the plain text from the system clipboard's main mode.
 */
#include "toolkit/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace selvaro {

QString SystemClipboard::GetText() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

} // namespace selvaro
