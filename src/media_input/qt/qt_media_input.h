#pragma once

#include "media_input/add_media_commands.h"
#include "media_input/add_paths_command.h"
#include "media_input/file_list.h"
#include "media_input/qt/qt_folder_dialog.h"
#include "media_input/qt/qt_open_file_dialog.h"
#include "media_input/qt/qt_user_message.h"

/// The add commands with the main window's dialogs, message box and file list File1.
class QtMediaInput {
public:
    QtMediaInput(QWidget *mainWindow, Module1 &module1, ListBoxPort &list1);

    void addFile(AddFileSource from) { m_commands.addFile(from); }
    void addFolder() { m_commands.addFolder(); }
    /// Files and folders from outside the window; problems go to messages, or to the
    /// window's message box when it is null.
    void addPaths(const QStringList &paths, bool play, UserMessagePort *messages = nullptr);
    /// The command behind addPaths, for callers that tell its problems themselves.
    AddPathsCommand &pathsCommand() { return m_paths; }

private:
    std::shared_ptr<LastFolder> m_lastFolder = std::make_shared<LastFolder>();
    QtOpenFileDialog m_commonDialog1;
    QtFolderDialog m_folderDialog;
    FileList m_file1;
    // Folders from outside the window hold the types opened from the desktop as well.
    FileList m_openedFolders{kOpenPatternList};
    QtUserMessage m_messages;
    AddMediaCommands m_commands;
    Module1 &m_module1;
    ListBoxPort &m_list1;
    AddPathsCommand m_paths;
};
