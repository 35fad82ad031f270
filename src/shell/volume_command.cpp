/*
 * Finds the first installed program from a fixed list of volume controls and starts it detached,
 * for both the menu and the toolbar. findVolumeControl asks the launcher port to look each name up
 * on PATH. fromMenu tells the user through the message port when none is found or it fails to
 * start. fromToolbar runs the lookup and the launch as two separate steps under resumeNext.
 */
#include "shell/volume_command.h"

#include "platform/resume_next.h"
#include "platform/user_message_port.h"
#include "shell/program_launcher_port.h"

const std::vector<VolumeControlProgram> &volumeControlPrograms()
{
    // The stand-alone mixers first: they work on any desktop with PulseAudio or PipeWire.
    // Then the sound pages of the GNOME and KDE settings.
    static const std::vector<VolumeControlProgram> programs{
        {QString::fromLatin1(kVolumeControlPackage), {}},
        {QStringLiteral("pavucontrol-qt"), {}},
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("kcmshell6"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("kcmshell5"), {QStringLiteral("kcm_pulseaudio")}},
    };
    return programs;
}

VolumeCommand::VolumeCommand(ProgramLauncherPort &launcher, UserMessagePort &messages)
    : m_launcher(launcher), m_messages(messages)
{}

VolumeCommand::Found VolumeCommand::findVolumeControl() const
{
    // List order is preference: the first name the launcher resolves wins, together with its own
    // arguments. An empty result from findOnPath counts as not found.
    for (const VolumeControlProgram &candidate : volumeControlPrograms()) {
        const QString program = m_launcher.findOnPath(candidate.name);
        if (!program.isEmpty())
            return {program, candidate.arguments};
    }
    // An empty program marks that no candidate was found on PATH.
    return {};
}

void VolumeCommand::fromMenu()
{
    const Found found = findVolumeControl();
    if (found.program.isEmpty()) {
        m_messages.showMessage(QStringLiteral("ボリュームコントロールが見つかりません。"
                                              "%1 をインストールしてください。")
                                   .arg(QLatin1StringView(kVolumeControlPackage)));
        return;
    }
    try {
        m_launcher.startDetached(found.program, found.arguments);
    } catch (...) {
        m_messages.showMessage(QStringLiteral("ボリュームコントロール（%1）を起動できませんでした。"
                                              "インストールされているか確かめてください。")
                                   .arg(found.program));
        throw;
    }
}

void VolumeCommand::fromToolbar()
{
    Found found;
    // Both lambdas capture found by reference, so the second step sees whatever the first left in
    // it. An empty program skips the launch.
    resumeNext(
        "Toolbar2_ButtonClick", [&] { found = findVolumeControl(); },
        [&] {
            if (!found.program.isEmpty())
                m_launcher.startDetached(found.program, found.arguments);
        });
}
