#include "main_window/qt/korvel_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

#include "main_window/qt/form1.h"
#include "platform/qt/icons.h"

int runKorvel(int argc, char **argv, const std::function<void(QWidget *)> &beforeShow)
{
    // Video is embedded as a native X11 window; on a Wayland desktop that runs through
    // XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Korvel keeps nothing between runs. The engine draws video through OpenGL, whose
    // drivers would keep compiled shaders in the user's cache folder (Mesa; NVIDIA's
    // driver likewise): that cache is turned off unless the user chose otherwise.
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    if (!qEnvironmentVariableIsSet("__GL_SHADER_DISK_CACHE"))
        qputenv("__GL_SHADER_DISK_CACHE", "0");
    // Qt's file dialogs keep their history and view in the user's settings file: user
    // settings are pointed below /dev/null, where no file can ever be read or made.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvel"));
    QApplication::setStyle(korvelStyle());
    // Korvel speaks Japanese whatever the locale, Qt's own dialogs and buttons included.
    QTranslator qtJapanese;
    if (qtJapanese.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtJapanese);
    Form1 form1;
    if (beforeShow)
        beforeShow(&form1);
    form1.show();
    return QApplication::exec();
}
