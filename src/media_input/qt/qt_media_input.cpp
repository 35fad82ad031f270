/*
 * Builds the add commands over the main window's dialogs, message box and file lists; m_lastFolder
 * is declared first so both dialogs can share it.
 */
#include "media_input/qt/qt_media_input.h"

QtMediaInput::QtMediaInput(QWidget *mainWindow, Module1 &module1, ListBoxPort &list1)
    : m_commonDialog1(mainWindow, m_lastFolder), m_folderDialog(m_lastFolder),
      m_messages(mainWindow),
      m_commands(module1, m_commonDialog1, m_folderDialog, m_file1, m_messages), m_module1(module1),
      m_list1(list1), m_paths(module1, list1, m_openedFolders, m_messages)
{}

void QtMediaInput::addPaths(const QStringList &paths, bool play, UserMessagePort *messages)
{
    // A command per call lets a caller's messages replace the window's box once.
    AddPathsCommand(m_module1, m_list1, m_openedFolders, messages ? *messages : m_messages)
        .add(paths, play);
}
