#include "shell/properties_command.h"

#include "platform/local_path.h"
#include "platform/resume_next.h"
#include "playlist/module1.h"
#include "shell/file_manager_port.h"
#include "shell/properties_window_port.h"

PropertiesCommand::PropertiesCommand(const Module1 &module1, FileManagerPort &fileManager,
                                     PropertiesWindowPort &propertiesWindow)
    : m_module1(module1), m_fileManager(fileManager), m_propertiesWindow(propertiesWindow)
{}

void PropertiesCommand::fromMenu()
{
    const QString path = m_module1.currentPath();
    if (path.isEmpty())
        return;
    askFileManager(path, fileUri(path));
}

void PropertiesCommand::fromToolbar()
{
    // A skipped step leaves its result empty, and the steps after it then have nothing to
    // show: no request goes out for a path or URI that was never made.
    QString path;
    QString uri;
    resumeNext(
        "Toolbar2_ButtonClick", [&] { path = m_module1.currentPath(); },
        [&] {
            if (!path.isEmpty())
                uri = fileUri(path);
        },
        [&] {
            if (!uri.isEmpty())
                askFileManager(path, uri);
        });
}

void PropertiesCommand::askFileManager(const QString &path, const QString &uri)
{
    PropertiesWindowPort &window = m_propertiesWindow;
    m_fileManager.showItemProperties(uri, [&window, path](bool taken) {
        if (!taken)
            window.showProperties(path);
    });
}
