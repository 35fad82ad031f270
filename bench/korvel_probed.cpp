// The real program, started the way korvel starts, with the bench probes watching its
// window: the start, memory and playing figures are taken from this binary.
#include "bench_probe.h"
#include "main_window/qt/korvel_app.h"
#include "play_probe.h"

int main(int argc, char **argv)
{
    return runKorvel(argc, argv, [](QWidget *window) {
        BenchProbe::watch(window);
        PlayProbe::watch(window);
    });
}
