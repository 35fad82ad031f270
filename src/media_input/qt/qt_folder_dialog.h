#pragma once

#include "media_input/folder_dialog_port.h"

/// The folder chooser as QFileDialog in directory mode, the desktop's own where it has
/// one. Remote places the desktop offers come back as their URL.
class QtFolderDialog : public FolderDialogPort {
public:
    std::optional<QUrl> browseForFolder(const BrowseInfo &info) override;
};
