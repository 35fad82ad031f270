#include <QApplication>

#include "main_window/qt/bench_probe.h"
#include "main_window/qt/form1.h"

int main(int argc, char **argv)
{
    // Video is embedded as a native X11 window; on a Wayland desktop that runs through
    // XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvel"));
    Form1 form1;
    BenchProbe::watch(&form1);
    form1.show();
    return QApplication::exec();
}
