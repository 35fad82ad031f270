// The floor for the start and memory figures: an empty Qt window, shown the way korvel
// shows Form1 and reported by the same probe.
#include <QApplication>
#include <QWidget>

#include "bench_probe.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QWidget window;
    window.resize(716, 600);
    BenchProbe::watch(&window);
    window.show();
    return QApplication::exec();
}
