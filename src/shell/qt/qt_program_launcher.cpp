/*
 * Carries out ProgramLauncherPort: QStandardPaths looks up programs on PATH, and
 * QProcess::startDetached starts them with the environment from userEnvironment. A start that
 * fails becomes a PlatformError.
 */
#include "shell/qt/qt_program_launcher.h"

#include <QProcess>
#include <QStandardPaths>

#include "platform/platform_error.h"
#include "platform/qt/no_trace.h"

QString QtProgramLauncher::findOnPath(const QString &name) const
{
    // findExecutable gives an empty string when nothing matches, as the port requires.
    return QStandardPaths::findExecutable(name);
}

void QtProgramLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(userEnvironment());
    // The QProcess object is only used to start the program; once started, the detached program
    // goes on running after that object is gone.
    if (!process.startDetached())
        throw PlatformError(QStringLiteral("cannot start %1").arg(program));
}
