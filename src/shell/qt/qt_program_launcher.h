#pragma once

#include "shell/program_launcher_port.h"

/// Finds programs with QStandardPaths and starts them with QProcess, never through a shell.
class QtProgramLauncher : public ProgramLauncherPort {
public:
    QString findOnPath(const QString &name) const override;
    void startDetached(const QString &program, const QStringList &arguments) override;
};
