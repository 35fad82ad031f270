// The real program, started the way korvel starts, with the start-up probe watching its
// window: the start and memory figures are taken from this binary.
#include "bench_probe.h"
#include "main_window/qt/korvel_app.h"

int main(int argc, char **argv)
{
    return runKorvel(argc, argv, [](QWidget *window) { BenchProbe::watch(window); });
}
