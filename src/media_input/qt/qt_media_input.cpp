#include "media_input/qt/qt_media_input.h"

QtMediaInput::QtMediaInput(QWidget *mainWindow, Module1 &module1)
    : m_commonDialog1(mainWindow), m_messages(mainWindow),
      m_commands(module1, m_commonDialog1, m_folderDialog, m_file1, m_messages)
{}
