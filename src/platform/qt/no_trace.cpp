#include "platform/qt/no_trace.h"

#include <QSettings>

namespace {

// A folder that can never exist: the device file is not a folder, so nothing is read from
// below it and nothing can be made there.
const QString kNowhere = QStringLiteral("/dev/null");

QProcessEnvironment &savedEnvironment()
{
    static QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return environment;
}

} // namespace

void keepNoTrace()
{
    savedEnvironment() = QProcessEnvironment::systemEnvironment();
    // Qt's file dialogs keep their history and view in the user's settings file.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, kNowhere);
    // The engine keeps the pictures embedded in played files (album covers) in the user's
    // cache folder, and none of its options turns that off. Nothing of Korvel's own lives
    // in that folder.
    qputenv("XDG_CACHE_HOME", kNowhere.toLocal8Bit());
    // The engine draws video through OpenGL, whose drivers keep compiled shaders in the
    // user's cache folder (NVIDIA's in a folder of its own).
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    if (!qEnvironmentVariableIsSet("__GL_SHADER_DISK_CACHE"))
        qputenv("__GL_SHADER_DISK_CACHE", "0");
}

QProcessEnvironment userEnvironment()
{
    return savedEnvironment();
}
