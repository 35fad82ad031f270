#pragma once

#include "media_input/media_patterns.h"

class FileListPort;
class FolderDialogPort;
class Module1;
class OpenFileDialogPort;
class UserMessagePort;

/// The add-file and add-folder commands: fill the playlist from the open-file dialog or
/// from the media files of a chosen folder. UI thread only; a failure of the playlist's
/// list display goes to the caller, with the entries appended so far kept.
class AddMediaCommands {
public:
    AddMediaCommands(Module1 &module1, OpenFileDialogPort &commonDialog1,
                     FolderDialogPort &folderDialog, FileListPort &file1,
                     UserMessagePort &messages);

    /// Appends the file chosen in the open-file dialog; nothing on cancel.
    void addFile(AddFileSource from);
    /// Appends every media file directly inside the chosen folder, in name order; nothing
    /// on cancel. A folder that cannot be read, a choice that is not on this computer and
    /// a full playlist are told to the user.
    void addFolder();

private:
    void tellPlaylistFull(int added);

    Module1 &m_module1;
    OpenFileDialogPort &m_commonDialog1;
    FolderDialogPort &m_folderDialog;
    FileListPort &m_file1;
    UserMessagePort &m_messages;
};

/// What the user is told when the playlist filled up after `added` entries of one command
/// (0: nothing could be added).
QString playlistFullMessage(int added);
