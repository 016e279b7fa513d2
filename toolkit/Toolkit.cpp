/*
 * Builds the production Toolkit from the real dialogs, the system clipboard and the image-file
 * loader; the loader's unique_ptr converts into the shared field.
 */
#include "toolkit/Toolkit.h"

namespace selvaro {

Toolkit SystemToolkit()
{
    return Toolkit{std::make_unique<DialogMessageBox>(), std::make_unique<FileDialogOpenFile>(),
                   std::make_unique<SystemClipboard>(), std::make_unique<ImageFileLoader>(),
                   std::make_unique<FileDialogFolder>()};
}

} // namespace selvaro
