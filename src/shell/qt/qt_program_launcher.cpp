#include "shell/qt/qt_program_launcher.h"

#include <QProcess>
#include <QStandardPaths>

#include "platform/platform_error.h"

QString QtProgramLauncher::findOnPath(const QString &name) const
{
    return QStandardPaths::findExecutable(name);
}

void QtProgramLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    if (!QProcess::startDetached(program, arguments))
        throw PlatformError(QStringLiteral("cannot start %1").arg(program));
}
