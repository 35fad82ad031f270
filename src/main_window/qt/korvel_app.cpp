#include "main_window/qt/korvel_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "main_window/qt/form1.h"
#include "platform/process_memory.h"
#include "platform/qt/icons.h"

int runKorvel(int argc, char **argv, const std::function<void(QWidget *)> &beforeShow)
{
    // Before the application starts its first thread (the X connection's, the engine's).
    limitMallocArenas();
    // Video is embedded as a native X11 window; on a Wayland desktop that runs through
    // XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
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
