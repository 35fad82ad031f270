#pragma once

#include <memory>

#include "media_input/folder_dialog_port.h"
#include "media_input/last_folder.h"

/// The folder chooser as QFileDialog in directory mode, the desktop's own where it has
/// one. Remote places the desktop offers come back as their URL. It starts in the folder
/// last used in this run (shared with the open-file dialog through lastFolder), and in the
/// root it is given before that.
class QtFolderDialog : public FolderDialogPort {
public:
    explicit QtFolderDialog(
        std::shared_ptr<LastFolder> lastFolder = std::make_shared<LastFolder>());

    std::optional<QUrl> browseForFolder(const BrowseInfo &info) override;

private:
    std::shared_ptr<LastFolder> m_lastFolder;
};
