#pragma once

#include <vector>

#include <QString>
#include <QStringList>

class ProgramLauncherPort;
class UserMessagePort;

/// A volume control program and the arguments that open its sound page.
struct VolumeControlProgram {
    QString name;
    QStringList arguments;
};

/// The package the user is asked to install when no volume control is found: the first of
/// the mixers looked for, which the Debian package recommends.
inline constexpr char kVolumeControlPackage[] = "pavucontrol";

/// The volume control programs looked for on PATH, in order of preference.
const std::vector<VolumeControlProgram> &volumeControlPrograms();

/// The volume command: starts the desktop's volume control, detached, anew each time.
class VolumeCommand {
public:
    VolumeCommand(ProgramLauncherPort &launcher, UserMessagePort &messages);

    /// Menu item "volume": with no volume control on PATH the user is told so; a program
    /// that cannot be started is reported to the user and the failure goes to the caller.
    void fromMenu();
    /// Toolbar2 button "ボリューム": each step under resume-next handling; nothing happens
    /// when no volume control can be found or started.
    void fromToolbar();

private:
    struct Found {
        QString program; // absolute path; empty when none was found
        QStringList arguments;
    };
    Found findVolumeControl() const;

    ProgramLauncherPort &m_launcher;
    UserMessagePort &m_messages;
};
