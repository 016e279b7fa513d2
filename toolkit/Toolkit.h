#pragma once

#include "toolkit/Clipboard.h"
#include "toolkit/FolderDialog.h"
#include "toolkit/MessageBox.h"
#include "toolkit/OpenFileDialog.h"
#include "toolkit/PictureLoader.h"

#include <memory>

namespace selvaro {

// The parts of the platform that the window talks to through a seam: message
// boxes, the open-file dialog, the clipboard and the picture loader. The
// window owns them; tests hand it scripted ones. The picture loader is shared
// with the loads running off the window's thread.
struct Toolkit
{
    std::unique_ptr<MessageBox> messages;
    std::unique_ptr<OpenFileDialog> openFile;
    std::unique_ptr<Clipboard> clipboard;
    std::shared_ptr<PictureLoader> pictures;
    std::unique_ptr<FolderDialog> folders;
};

// The real dialogs, the system clipboard and the image-file loader.
Toolkit SystemToolkit();

} // namespace selvaro
