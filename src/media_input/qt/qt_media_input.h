#pragma once

#include "media_input/add_media_commands.h"
#include "media_input/file_list.h"
#include "media_input/qt/qt_folder_dialog.h"
#include "media_input/qt/qt_open_file_dialog.h"
#include "media_input/qt/qt_user_message.h"

/// The add commands with the main window's dialogs, message box and file list File1.
class QtMediaInput {
public:
    QtMediaInput(QWidget *mainWindow, Module1 &module1);

    void addFile(AddFileSource from) { m_commands.addFile(from); }
    void addFolder() { m_commands.addFolder(); }

private:
    QtOpenFileDialog m_commonDialog1;
    QtFolderDialog m_folderDialog;
    FileList m_file1;
    QtUserMessage m_messages;
    AddMediaCommands m_commands;
};
