#pragma once

#include <QString>
#include <QStringList>

/// Starts desktop programs of other vendors.
class ProgramLauncherPort {
public:
    virtual ~ProgramLauncherPort() = default;

    /// The absolute path of the executable called name in a folder of PATH, the first one
    /// in PATH's order; empty when there is none.
    virtual QString findOnPath(const QString &name) const = 0;

    /// Starts program (an absolute path) with arguments, each handed over as it is and never
    /// through a shell, and returns at once; the program then runs on its own. Throws
    /// PlatformError when it cannot be started.
    virtual void startDetached(const QString &program, const QStringList &arguments) = 0;
};
