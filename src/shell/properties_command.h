#pragma once

#include <QString>

class FileManagerPort;
class Module1;
class PropertiesWindowPort;

/// The properties command: shows the properties of the current entry's file, through the
/// desktop's file manager or, where none answers, in our own window.
class PropertiesCommand {
public:
    PropertiesCommand(const Module1 &module1, FileManagerPort &fileManager,
                      PropertiesWindowPort &propertiesWindow);

    /// Menu item "propaty": a failing step abandons the rest and goes to the caller.
    void fromMenu();
    /// Toolbar2 button "プロパティ": each step under resume-next handling.
    void fromToolbar();

private:
    void askFileManager(const QString &path, const QString &uri);

    const Module1 &m_module1;
    FileManagerPort &m_fileManager;
    PropertiesWindowPort &m_propertiesWindow;
};
