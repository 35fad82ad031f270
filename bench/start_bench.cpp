// Start-up and idle memory of the real korvel program, each beside the same figure for an
// empty Qt window: warm start and cold start (page cache dropped) to the first painted
// window, and the resident memory once the shown window is idle. Needs an X display.
//
//   korvel_bench_start KORVEL EMPTY_WINDOW [RUNS]
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_util.h"

extern char **environ;

namespace {

struct Run {
    double startMs = 0;
    double idleRssMb = 0;
};

/// Reads one line "word ns" from fd; returns ns, or -1 at the end of the stream.
long long readStamp(FILE *in, const char *word)
{
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        long long ns = 0;
        char w[32];
        if (std::sscanf(line, "%31s %lld", w, &ns) == 2 && std::strcmp(w, word) == 0)
            return ns;
    }
    return -1;
}

std::vector<std::string> g_mappedFiles;

Run runOnce(const std::string &program, bool measureMemory)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    setenv("KORVEL_BENCH", measureMemory ? "stay" : "quit", 1);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = 0;
    const long long t0 = bench::monotonicNs();
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(2);
    }
    close(fds[1]);
    posix_spawn_file_actions_destroy(&actions);
    FILE *in = fdopen(fds[0], "r");
    Run run;
    const long long painted = readStamp(in, "painted");
    if (painted < 0) {
        std::fprintf(stderr, "%s ended without painting\n", program.c_str());
        std::exit(2);
    }
    run.startMs = double(painted - t0) / 1e6;
    if (measureMemory) {
        readStamp(in, "idle");
        // Let late work (fonts, the engine, deferred set-up) settle before reading.
        usleep(1000 * 1000);
        run.idleRssMb = bench::procStatusMb(pid, "VmRSS");
        if (g_mappedFiles.empty()) {
            std::set<std::string> files;
            FILE *maps = std::fopen(("/proc/" + std::to_string(pid) + "/maps").c_str(), "r");
            char line[4096];
            while (maps && std::fgets(line, sizeof line, maps)) {
                const char *slash = std::strchr(line, '/');
                if (slash) {
                    std::string f(slash);
                    f.erase(f.find_last_not_of("\n") + 1);
                    files.insert(f);
                }
            }
            if (maps)
                std::fclose(maps);
            g_mappedFiles.assign(files.begin(), files.end());
        }
        kill(pid, SIGTERM);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::fclose(in);
    return run;
}

/// Drops the page cache; where that is not allowed, evicts the files the program maps.
std::string dropCaches(const std::string &program)
{
    sync();
    int fd = open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (fd >= 0 && write(fd, "3", 1) == 1) {
        close(fd);
        return "page cache dropped";
    }
    if (fd >= 0)
        close(fd);
    std::vector<std::string> files = g_mappedFiles;
    files.push_back(program);
    for (const std::string &f : files) {
        int ffd = open(f.c_str(), O_RDONLY);
        if (ffd < 0)
            continue;
        posix_fadvise(ffd, 0, 0, POSIX_FADV_DONTNEED);
        close(ffd);
    }
    return "drop_caches refused: mapped files evicted with fadvise";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s KORVEL EMPTY_WINDOW [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string korvel = argv[1], floor = argv[2];
    const int runs = argc > 3 ? std::max(5, std::atoi(argv[3])) : 7;
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    // Memory first: it also collects the mapped files for the cold-start fall-back.
    std::vector<double> kRss, fRss, kWarm, fWarm, kCold, fCold;
    for (int i = 0; i < runs; ++i) {
        kRss.push_back(runOnce(korvel, true).idleRssMb);
        fRss.push_back(runOnce(floor, true).idleRssMb);
    }
    runOnce(korvel, false);
    runOnce(floor, false);
    for (int i = 0; i < runs; ++i) {
        kWarm.push_back(runOnce(korvel, false).startMs);
        fWarm.push_back(runOnce(floor, false).startMs);
    }
    std::string how;
    for (int i = 0; i < runs; ++i) {
        how = dropCaches(korvel);
        kCold.push_back(runOnce(korvel, false).startMs);
        dropCaches(floor);
        fCold.push_back(runOnce(floor, false).startMs);
    }

    // Start-up is judged against the empty window of the same run (a busy machine slows both
    // alike): within half as long again. Memory is not noisy and has a fixed goal.
    constexpr double kStartGoalRatio = 1.5;
    constexpr double kIdleGoalMb = 36;
    auto goal = [](const std::vector<double> &floor) {
        return kStartGoalRatio * bench::stats(floor).median;
    };
    auto ratio = [](const std::vector<double> &a, const std::vector<double> &b, const char *unit) {
        const bench::Stats sa = bench::stats(a), sb = bench::stats(b);
        return "empty Qt window " + bench::fmt("%.1f ", sb.median) + unit + ", korvel " +
               bench::fmt("%.2fx", sa.median / sb.median) + " of it";
    };
    bench::row("warm start to first painted window", bench::stats(kWarm), "ms", goal(fWarm),
               ratio(kWarm, fWarm, "ms") + "; goal 1.5x of it", runs);
    bench::row("cold start to first painted window", bench::stats(kCold), "ms", goal(fCold),
               ratio(kCold, fCold, "ms") + "; goal 1.5x of it; " + how, runs);
    bench::row("idle resident memory, window shown", bench::stats(kRss), "MB", kIdleGoalMb,
               ratio(kRss, fRss, "MB") + " (VmRSS, MiB)", runs);
    return 0;
}
