// Endless play for minutes on end: the real program (started as korvel starts) plays a
// playlist of 50 short files of mixed types again and again on a PulseAudio server of its own
// (a null sink paced by the clock), added and started as the user does. After every lap of
// the playlist the resident memory, the open file descriptors and the threads are read. The
// first lap sets everything up (the engine's plugins, the fonts, the allocator's arenas);
// from its end on all three must stay flat: the table shows the memory after the first lap
// and at the end, its growth after the first lap (the lowest of the later half of the laps
// against the lowest of the earlier half: a leak raises the floor, the allocator's swings
// from lap to lap do not), and the descriptors and threads gained from the first lap's end to
// the last. It exits with 1 when any of them grew (a row "NO").
//
//   korvel_bench_soak [MINUTES]      (default 5; fractions allowed)
// Each lap is also written to stderr as it ends, and all of them below the table.
// KORVEL_SOAK_FILES sets the number of files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "bench_sound_server.h"
#include "bench_util.h"
#include "main_window/qt/form1.h"
#include "main_window/qt/korvel_app.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/test_media.h"

namespace {

// Entries of a folder of /proc/self, not counting "." and "..".
int entriesOf(const char *folder)
{
    int n = 0;
    if (DIR *d = opendir(folder)) {
        while (dirent *e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

int openFds()
{
    return entriesOf("/proc/self/fd") - 1; // the listing's own
}

int threads()
{
    return entriesOf("/proc/self/task");
}

// Resident memory at a lap's end swings by several megabytes from one lap to the next (what
// the allocator holds just then, the engine's pictures of the file before), but its floor
// over a few laps stays within a megabyte or so. A leak of 10 kB a file (50 files) raises the
// floor of a ten-lap soak's later half by about 2.5 MB.
constexpr double kFlatMb = 2;

// The lowest of the later half of the values against the lowest of the earlier half (the
// middle one of an odd count in neither).
double floorGain(const std::vector<double> &values)
{
    const size_t half = values.size() / 2;
    if (half == 0)
        return 0;
    const double earlier = *std::min_element(values.begin(), values.begin() + long(half));
    const double later = *std::min_element(values.end() - long(half), values.end());
    return later - earlier;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Sample {
    double seconds; // since the first entry started
    double rssMb;
    double anonMb;
    int fds;
    int threads;
};

// Every listed type, each file a little over half a second long: about a minute a lap.
const QStringList kTypes = {"mp3", "mpg",  "avi", "wma", "aiff", "au",   "mid", "mov",
                            "asf", "mp2",  "rm",  "snd", "aif",  "mpeg", "qt",  "rmi",
                            "mpa", "aifc", "m1v", "mpe", "asx",  "wax",  "ram"};

} // namespace

int main(int argc, char **argv)
{
    const double minutes = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int fileCount = qEnvironmentVariableIsSet("KORVEL_SOAK_FILES")
                              ? qEnvironmentVariableIntValue("KORVEL_SOAK_FILES")
                              : 50;
    QTemporaryDir dir;
    const QString root = dir.path();
    // The engine reads it when it first starts, once the window is up.
    qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + root + "/native"));
    qputenv("QT_QPA_PLATFORM", "xcb");

    std::unique_ptr<TestMediaFolder> media;
    std::unique_ptr<bench::SoundServer> sound;
    std::vector<Sample> laps;
    QElapsedTimer sinceStart;
    double cpuAtStart = 0;
    double cpuAtEnd = 0;
    double wallAtEnd = 0;
    int failed = 0;
    int played = 0;
    int status = 0;

    const int exitCode = runKorvel(argc, argv, [&](QWidget *window) {
        auto *form1 = static_cast<Form1 *>(window);
        sound = std::make_unique<bench::SoundServer>();
        if (!sound->start(root, bench::SoundServer::Sink::Null)) {
            status = 2;
            QTimer::singleShot(0, qApp, &QApplication::quit);
            return;
        }

        media = std::make_unique<TestMediaFolder>();
        for (int i = 0; i < fileCount; ++i) {
            const QString ext = kTypes[i % kTypes.size()];
            const QString name = QStringLiteral("soak %1").arg(i + 1, 2, 10, QLatin1Char('0'));
            form1->module1().ListAddFile(media->make(ext, name, 0.6, QSize(320, 240)));
        }

        Player *player = &form1->player();
        QObject::connect(player, &Player::endOfStream, [&](int result) {
            ++played;
            failed += result != 0;
        });
        // A lap ends when the first entry (a plain file, started once a lap) starts again.
        QObject::connect(player, &Player::started, [&, form1, minutes] {
            if (form1->module1().nowIndex() != 1)
                return;
            const Sample s{sinceStart.isValid() ? sinceStart.elapsed() / 1000.0 : 0,
                           bench::procStatusMb(0, "VmRSS"), bench::procStatusMb(0, "RssAnon"),
                           openFds(), threads()};
            if (!sinceStart.isValid()) {
                sinceStart.start();
                cpuAtStart = cpuSeconds();
            }
            laps.push_back(s);
            if (laps.size() > 1)
                std::fprintf(stderr,
                             "lap %zu: %6.1f s, resident %6.1f MB (anonymous %6.1f), %d fds, "
                             "%d threads\n",
                             laps.size() - 1, s.seconds, s.rssMb, s.anonMb, s.fds, s.threads);
            if (s.seconds >= minutes * 60) {
                cpuAtEnd = cpuSeconds();
                wallAtEnd = s.seconds;
                QTimer::singleShot(0, qApp, &QApplication::quit);
            }
        });

        // Started as the user does: a double-click on the first row.
        auto *list1 = form1->findChild<QListView *>(QStringLiteral("List1"));
        QTimer::singleShot(500, list1, [list1] {
            const QModelIndex first = list1->model()->index(0, 0);
            list1->setCurrentIndex(first);
            emit list1->doubleClicked(first);
        });
        // A soak that stalls still ends: twice its time and a few minutes more.
        QTimer::singleShot(int((minutes * 2 + 3) * 60000), qApp, [&] {
            std::fprintf(stderr, "the soak did not finish its laps in time\n");
            status = 1;
            QApplication::quit();
        });
    });
    sound.reset();
    if (status != 0 || exitCode != 0)
        return status != 0 ? status : exitCode;

    // laps[0] is the first start; laps[i] is the end of lap i.
    const int lapCount = int(laps.size()) - 1;
    if (lapCount < 2) {
        std::printf("| soak: resident memory per lap | - | - | - | MB | <= 150 | NO | %d | "
                    "fewer than two laps in %.1f min |\n",
                    lapCount, minutes);
        return 1;
    }
    std::vector<double> growth, afterFirst;
    for (int i = 2; i <= lapCount; ++i)
        growth.push_back(laps[size_t(i)].rssMb - laps[size_t(i) - 1].rssMb);
    for (int i = 1; i <= lapCount; ++i)
        afterFirst.push_back(laps[size_t(i)].rssMb);
    const Sample &first = laps[1];
    const Sample &last = laps.back();
    const std::string run =
        bench::fmt("%.0f laps of ", lapCount) + bench::fmt("%.0f files", fileCount) +
        bench::fmt(" in %.0f s", wallAtEnd) +
        bench::fmt(", CPU %.0f%% of a core", 100 * (cpuAtEnd - cpuAtStart) / wallAtEnd) +
        bench::fmt(", %.0f ends", played) + bench::fmt(" (%.0f failed)", failed);
    bool flat = true;
    bench::row("soak: resident memory after the first lap", {first.rssMb, first.rssMb, first.rssMb},
               "MB", 150, bench::fmt("anonymous %.0f MB", first.anonMb), 1);
    bench::row("soak: resident memory at the end", {last.rssMb, last.rssMb, last.rssMb}, "MB", 150,
               bench::fmt("anonymous %.0f MB; ", last.anonMb) + run, 1);
    const double gain = floorGain(afterFirst);
    const bench::Stats lapToLap = bench::stats(growth);
    flat &=
        bench::row("soak: memory growth after the first lap", {gain, gain, gain}, "MB", kFlatMb,
                   bench::fmt("lowest of the later half of the laps against the earlier half's; "
                              "%.1f MB from the first lap's end to the last, ",
                              last.rssMb - first.rssMb) +
                       bench::fmt("lap to lap median %.2f ", lapToLap.median) +
                       bench::fmt("(%.2f", lapToLap.min) + bench::fmt(" to %.2f)", lapToLap.max),
                   int(growth.size()));
    const double fdsGained = last.fds - first.fds;
    flat &= bench::row("soak: open file descriptors gained after the first lap",
                       {fdsGained, fdsGained, fdsGained}, "fds", 0,
                       bench::fmt("%.0f at the first start, ", laps[0].fds) +
                           bench::fmt("%.0f after the first lap, ", first.fds) +
                           bench::fmt("%.0f at the end", last.fds),
                       1);
    const double threadsGained = last.threads - first.threads;
    flat &= bench::row("soak: threads gained after the first lap",
                       {threadsGained, threadsGained, threadsGained}, "threads", 0,
                       bench::fmt("%.0f at the first start, ", laps[0].threads) +
                           bench::fmt("%.0f after the first lap, ", first.threads) +
                           bench::fmt("%.0f at the end", last.threads),
                       1);
    // Over time, below the table.
    std::printf("\nsoak, resident memory, descriptors and threads at each lap's end:");
    for (size_t i = 1; i < laps.size(); ++i)
        std::printf("%s lap %zu (%.0f s) %.1f MB %d fds %d threads", i > 1 ? ";" : "", i,
                    laps[i].seconds, laps[i].rssMb, laps[i].fds, laps[i].threads);
    std::printf("\n");
    return flat ? 0 : 1;
}
