#pragma once

#include "media_input/qt/qt_user_message.h"
#include "playback/vlc/vlc_media_probe.h"
#include "shell/properties_command.h"
#include "shell/qt/dbus_file_manager.h"
#include "shell/qt/properties_window.h"
#include "shell/qt/qt_program_launcher.h"
#include "shell/volume_command.h"

class Module1;
class QWidget;

/// The properties and volume commands over the desktop's services, for the main window.
class ShellServices {
public:
    /// window owns the properties windows and is where messages go.
    ShellServices(const Module1 &module1, QWidget *window);

    PropertiesCommand &properties() { return m_properties; }
    VolumeCommand &volume() { return m_volume; }

private:
    // The adapters outlive the commands that use them.
    QtUserMessage m_messages;
    DBusFileManager m_fileManager;
    VlcProbeEngine m_probes;
    QtPropertiesWindows m_propertiesWindows;
    QtProgramLauncher m_launcher;
    PropertiesCommand m_properties;
    VolumeCommand m_volume;
};
