// What playing costs, measured as a user meets it: the real program (files added through
// its file dialog, started by a double-click) against the bare engine (libVLC and one X
// window, the same engine options and outputs) and mpv with its plain X11 output, taken in
// turn within each run on the same private PulseAudio server. For a 192 kb/s stereo MP3, a
// 640x360 MPEG-1 video with sound and a 1280x720 H.264 video with AAC sound:
//   - CPU time per second of playback and resident memory while playing (and idle, before);
//   - the start: from the double-click to the first sound the sink takes (MP3) and to the
//     first picture on the screen in its place (video: its frames carry their numbers, read
//     off the row through the middle of the area, and the first frame read where the picture
//     then stays counts; one drawn first in the corner or at another size does not);
//   - endless play in the real program: the time without a picture from one video to the
//     next, and from a sound-only file to a video.
// The sink writes into a pipe that is read here; the screen is read back from the X server.
//
//   korvel_bench_play KORVEL BARE_ENGINE [RUNS]
// KORVEL_PLAY_WINDOW sets the seconds of playback that the CPU figure covers (default 8);
// KORVEL_PLAY_ONLY=transitions measures only the endless-play figures; =mp3, =video or =video720
// only the figures of that one file.
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "bench_sound_server.h"
#include "bench_util.h"
#include "frame_marks.h"
#include "playback/vlc/vlc_engine_options.h"

extern char **environ;

namespace {

constexpr int kRate = 44100;
// The marked videos of the join: 3 s at 30 frames a second, as the other short files.
constexpr int kMarkedSeconds = 3;
constexpr int kMarkedFps = 30;

/// Reads the sink's pipe on a thread of its own and notes when it first carries sound after
/// being armed (the moment the chunk holding it was read). It also follows two tones in the
/// left channel, 10 ms at a time: the sound-only file's 440 Hz and the video's 660 Hz, so
/// that where the video's sound starts is known against the sample the first sound began at.
class Recorder {
public:
    explicit Recorder(const QString &fifo)
    {
        m_fd = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        m_thread = std::thread([this] { run(); });
    }
    ~Recorder()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    void arm()
    {
        m_firstLoud = 0;
        m_loudFrame = -1;
        m_highFrame = -1;
        m_armed = true;
    }
    long long firstLoud() const { return m_firstLoud; }
    /// How far, in milliseconds, the 660 Hz tone started after the first sound; negative
    /// before that is known.
    double highToneAfterFirstMs() const
    {
        const long long loud = m_loudFrame, high = m_highFrame;
        return loud < 0 || high < 0 ? -1 : double(high - loud) * 1000.0 / kRate;
    }

private:
    void run()
    {
        char buf[16384];
        std::vector<char> carry;
        while (!m_stop && m_fd >= 0) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = read(m_fd, buf, sizeof buf);
            const long long at = bench::monotonicNs();
            if (n <= 0)
                continue;
            // Whole frames only: four bytes, left then right.
            carry.insert(carry.end(), buf, buf + n);
            const size_t whole = carry.size() / 4 * 4;
            for (size_t i = 0; i < whole; i += 4) {
                const auto left = qint16(quint8(carry[i]) | (quint8(carry[i + 1]) << 8));
                frame(left, at);
            }
            carry.erase(carry.begin(), carry.begin() + long(whole));
        }
    }

    void frame(qint16 left, long long at)
    {
        if (m_armed && std::abs(int(left)) > 200) {
            m_firstLoud = at;
            m_loudFrame = m_frames;
            m_window.clear();
            m_windowStart = m_frames;
            m_armed = false;
        }
        ++m_frames;
        if (m_loudFrame < 0 || m_highFrame >= 0)
            return;
        m_window.push_back(left);
        if (m_window.size() < kWindow)
            return;
        // The generated tones have an amplitude of 4096; what one leaks into the other's
        // bin through a Hann window is tens.
        if (amplitude(660) > 400)
            m_highFrame = m_windowStart;
        m_window.clear();
        m_windowStart = m_frames;
    }

    // The amplitude of one frequency in the window (Goertzel, Hann window).
    double amplitude(double hz) const
    {
        const double w = 2 * M_PI * hz / kRate, c = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        const size_t n = m_window.size();
        for (size_t i = 0; i < n; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
            const double s0 = hann * m_window[i] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        return 2 * std::sqrt(std::max(power, 0.0)) / (double(n) / 2);
    }

    static constexpr size_t kWindow = kRate / 100;

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_armed{false};
    std::atomic<long long> m_firstLoud{0};
    // Frames read since the start, and where the first sound and the 660 Hz tone began.
    long long m_frames = 0;
    std::atomic<long long> m_loudFrame{-1};
    std::atomic<long long> m_highFrame{-1};
    std::vector<double> m_window;
    long long m_windowStart = 0;
    std::thread m_thread;
};

/// A player under test, a child process talking over its stdin and stdout.
struct Child {
    pid_t pid = 0;
    int in = -1;         // its stdin
    FILE *out = nullptr; // its stdout
    std::string ipc;     // mpv's control socket

    bool start(const std::vector<std::string> &args, const std::vector<std::string> &env = {})
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        // What the players print (the engine's probing of graphics drivers) is noise here.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> envStore;
        for (char **e = environ; *e; ++e)
            envStore.emplace_back(*e);
        envStore.insert(envStore.end(), env.begin(), env.end());
        std::vector<char *> envp;
        for (std::string &e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        in = toChild[1];
        out = fdopen(fromChild[0], "r");
        return rc == 0;
    }
    /// The next line that starts with word, or empty at the end of its output or after
    /// timeoutMs.
    std::string waitFor(const char *word, int timeoutMs = 20000)
    {
        const long long until = bench::monotonicNs() + timeoutMs * 1000000LL;
        char line[512];
        while (bench::monotonicNs() < until) {
            pollfd p{fileno(out), POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            if (!std::fgets(line, sizeof line, out))
                return {};
            if (std::strncmp(line, word, std::strlen(word)) == 0)
                return line;
        }
        return {};
    }
    void send(const char *text) const
    {
        if (write(in, text, std::strlen(text)) < 0)
            std::perror("write");
    }
    void stop()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            usleep(10000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        close(in);
        std::fclose(out);
        pid = 0;
    }
};

double cpuSecondsOf(pid_t pid)
{
    FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return 0;
    char buf[2048];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Fields after the command name, which is in parentheses and may hold spaces.
    const char *p = std::strrchr(buf, ')');
    if (!p)
        return 0;
    unsigned long utime = 0, stime = 0;
    std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

QImage grab(const QRect &r)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

/// Whether a picture shows at the screen rectangle: most of it changed from what the idle
/// player showed there (black, or the logo) and it is not black.
bool pictureAt(const QRect &r, const QImage &idle)
{
    const QImage img = grab(r);
    int changed = 0, bright = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            const QRgb q = idle.isNull() ? qRgb(0, 0, 0) : idle.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                    std::abs(qBlue(p) - qBlue(q)) >
                60)
                ++changed;
            if (qGray(p) > 40)
                ++bright;
        }
    }
    const int half = img.width() * img.height() / 2;
    return changed > half && bright > half;
}

QRect centreOf(const QRect &area)
{
    return QRect(area.center() - QPoint(8, 8), QSize(16, 16));
}

/// Polls the rectangle until a picture shows; the moment, or 0 after timeoutMs.
long long waitForPicture(const QRect &r, const QImage &idle, int timeoutMs)
{
    const long long until = bench::monotonicNs() + timeoutMs * 1000000LL;
    while (bench::monotonicNs() < until) {
        if (pictureAt(r, idle))
            return bench::monotonicNs();
        usleep(2000);
    }
    return 0;
}

/// Reads the row through the middle of `area` from the start of a marked video until it has
/// played `settleMs` from its first frame read; the moment the first frame was read where the
/// picture then stays, or 0 when none was within timeoutMs. KORVEL_BENCH_VERBOSE prints every
/// frame read, from `clicked` on.
long long waitForPictureInPlace(const QRect &area, int settleMs, int timeoutMs, long long clicked)
{
    const QRect row(area.x(), area.y() + area.height() / 2, area.width(), 1);
    const long long until = bench::monotonicNs() + timeoutMs * 1000000LL;
    std::vector<marks::Read> reads;
    while (bench::monotonicNs() < until) {
        std::pair<int, int> band;
        const bool read = marks::readRow(grab(row), &band) >= 0;
        const long long now = bench::monotonicNs();
        if (read)
            reads.push_back({now, band});
        if (!reads.empty() && now - reads.front().ns > settleMs * 1000000LL)
            break;
        usleep(500);
    }
    const marks::Read *first = marks::firstInPlace(reads);
    if (qEnvironmentVariableIsSet("KORVEL_BENCH_VERBOSE") && !reads.empty()) {
        for (const marks::Read &r : reads)
            fprintf(stderr, "  read %.1f ms after the click: band %d..%d\n", (r.ns - clicked) / 1e6,
                    r.band.first, r.band.second);
    }
    return first ? first->ns : 0;
}

long long waitForSound(const Recorder &rec, int timeoutMs)
{
    const long long until = bench::monotonicNs() + timeoutMs * 1000000LL;
    while (bench::monotonicNs() < until && rec.firstLoud() == 0)
        usleep(2000);
    return rec.firstLoud();
}

bool ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

bool makeMedia(const QString &dir, int seconds)
{
    const QString s = QString::number(seconds);
    auto marked = [&](int offset, const QString &name) {
        return ffmpeg(
            {"-f", "lavfi", "-i", marks::source(kMarkedFps, kMarkedSeconds, offset), "-f", "lavfi",
             "-i",
             "sine=frequency=660:sample_rate=44100:duration=" + QString::number(kMarkedSeconds),
             "-c:v", "mpeg1video", "-q:v", "2", "-c:a", "mp2", "-b:a", "192k", "-ac", "2",
             dir + name});
    };
    // The same pictures in Matroska, whose timestamps start at the first picture: an MPEG
    // program stream starts its clock half a second before its first picture, which the
    // engine waits out at every start.
    auto inMatroska = [&](const QString &from, const QString &to) {
        return ffmpeg({"-i", dir + from, "-c:v", "mpeg1video", "-q:v", "2", "-c:a", "mp2", "-b:a",
                       "192k", dir + to});
    };
    return marked(0, "/marked a.mpg") && marked(marks::kSecond, "/marked b.mpg") &&
           inMatroska("/marked a.mpg", "/marked a.mkv") &&
           inMatroska("/marked b.mpg", "/marked b.mkv") &&
           ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + s, "-ac",
                   "2", "-b:a", "192k", dir + "/tone.mp3"}) &&
           // The videos whose start is measured carry their frames' numbers, so that the
           // first picture in its place is told from one drawn elsewhere.
           ffmpeg(
               {"-f", "lavfi", "-i",
                marks::over("testsrc2=size=640x360:rate=30:duration=" + s, 30, seconds, {640, 360}),
                "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=" + s, "-c:v",
                "mpeg1video", "-b:v", "1500k", "-c:a", "mp2", "-b:a", "192k", "-ac", "2",
                dir + "/clip.mpg"}) &&
           ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-ac",
                   "2", "-b:a", "192k", dir + "/short.mp3"}) &&
           ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=3", "-f", "lavfi",
                   "-i", "sine=frequency=660:sample_rate=44100:duration=3", "-c:v", "mpeg1video",
                   "-b:v", "1500k", "-c:a", "mp2", "-b:a", "192k", "-ac", "2",
                   dir + "/short a.mpg"}) &&
           QFile::copy(dir + "/short a.mpg", dir + "/short b.mpg") &&
           ffmpeg({"-f",
                   "lavfi",
                   "-i",
                   marks::over("testsrc2=size=640x360:rate=30:duration=" + s, 30, seconds,
                               {1280, 720}),
                   "-f",
                   "lavfi",
                   "-i",
                   "sine=frequency=660:sample_rate=44100:duration=" + s,
                   "-c:v",
                   "libx264",
                   "-preset",
                   "fast",
                   "-b:v",
                   "3000k",
                   "-pix_fmt",
                   "yuv420p",
                   "-c:a",
                   "aac",
                   "-b:a",
                   "128k",
                   "-ac",
                   "2",
                   dir + "/clip720.mp4"});
}

struct Figures {
    std::vector<double> cpu, rss, idleRss, start;
};

enum class Player { Korvel, Bare, Mpv };

struct Setup {
    std::string korvel, bare;
    std::vector<std::string> engineOptions;
    std::vector<std::string> env;
    QString runtime;
    double window = 8;
    QSize area{400, 300};
    bool haveMpv = false;
};

/// One measurement: start the player idle, play the file, read its cost.
bool measure(Setup &setup, Recorder &rec, Player player, const QString &file, bool video,
             Figures &f)
{
    Child c;
    QRect area;
    const std::string path = QFile::encodeName(file).toStdString();
    if (player == Player::Korvel) {
        std::vector<std::string> env = setup.env;
        env.push_back("KORVEL_BENCH_PLAY=" + path);
        if (!c.start({setup.korvel}, env))
            return false;
        const std::string line = c.waitFor("ready");
        int x, y, w, h;
        if (std::sscanf(line.c_str(), "ready %d %d %d %d", &x, &y, &w, &h) != 4) {
            std::fprintf(stderr, "korvel did not get ready\n");
            c.stop();
            return false;
        }
        area = QRect(x, y, w, h);
        setup.area = area.size();
    } else if (player == Player::Bare) {
        // The bare engine shows the picture at its own size: a window the size of the 720p
        // picture, as mpv's, so that its marks are seen whole.
        area = QRect(QPoint(0, 0), setup.area);
        if (file.endsWith(QLatin1String("720.mp4")))
            area = QRect(0, 0, 1280, 720);
        std::vector<std::string> args = {setup.bare, path, std::to_string(area.width()),
                                         std::to_string(area.height())};
        args.insert(args.end(), setup.engineOptions.begin(), setup.engineOptions.end());
        // The engine's own sound output, as the real program uses it for video.
        args.push_back("--aout=pulse");
        if (!c.start(args, setup.env) || c.waitFor("ready").empty()) {
            c.stop();
            return false;
        }
    } else {
        c.ipc = QDir(setup.runtime).filePath(QStringLiteral("mpv.sock")).toStdString();
        unlink(c.ipc.c_str());
        if (!c.start({"mpv", "--no-config", "--vo=x11", "--ao=pulse", "--idle=yes",
                      "--geometry=+0+0", "--really-quiet", "--input-ipc-server=" + c.ipc},
                     setup.env))
            return false;
        for (int i = 0; i < 500 && access(c.ipc.c_str(), F_OK) != 0; ++i)
            usleep(10000);
        // mpv's window takes the video's own size, at the screen's corner.
        area = QRect(0, 0, 640, 360);
        if (file.endsWith(QLatin1String("720.mp4")))
            area = QRect(0, 0, 1280, 720);
    }
    QThread::msleep(1000);
    f.idleRss.push_back(bench::procStatusMb(c.pid, "VmRSS"));
    const QImage idle = grab(centreOf(area));

    rec.arm();
    long long clicked = 0;
    if (player == Player::Mpv) {
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, c.ipc.c_str(), sizeof addr.sun_path - 1);
        if (::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            std::fprintf(stderr, "mpv did not open its control socket\n");
            c.stop();
            return false;
        }
        const std::string cmd = "{\"command\":[\"loadfile\",\"" + path + "\"]}\n";
        clicked = bench::monotonicNs();
        if (write(s, cmd.data(), cmd.size()) < 0)
            std::perror("write");
        close(s);
    } else {
        c.send("go\n");
        long long ns = 0;
        if (std::sscanf(c.waitFor("clicked").c_str(), "clicked %lld", &ns) != 1) {
            c.stop();
            return false;
        }
        clicked = ns;
    }
    // Read until the picture has played a while, where it then stays.
    const long long first =
        video ? waitForPictureInPlace(area, 1200, 5000, clicked) : waitForSound(rec, 5000);
    if (first > 0)
        f.start.push_back(double(first - clicked) / 1e6);

    // The cost of steady playback, once the start is over.
    const long long settle = clicked + 2000000000LL;
    while (bench::monotonicNs() < settle)
        usleep(10000);
    const double cpu0 = cpuSecondsOf(c.pid);
    const long long t0 = bench::monotonicNs();
    double rss = 0;
    while (bench::monotonicNs() < t0 + (long long)(setup.window * 1e9)) {
        usleep(250000);
        rss = std::max(rss, bench::procStatusMb(c.pid, "VmRSS"));
    }
    const double cpu1 = cpuSecondsOf(c.pid);
    const double seconds = double(bench::monotonicNs() - t0) / 1e9;
    f.cpu.push_back(1000 * (cpu1 - cpu0) / seconds);
    f.rss.push_back(rss);
    c.stop();
    return true;
}

/// Starts the real program with the two files in its playlist, ready to play the first; the
/// video area's place on the screen, or an empty one when it did not start.
QRect startPair(Setup &setup, Child &c, const QString &first, const QString &second)
{
    std::vector<std::string> env = setup.env;
    env.push_back("KORVEL_BENCH_PLAY=" + QFile::encodeName(first + '|' + second).toStdString());
    if (!c.start({setup.korvel}, env))
        return {};
    int x, y, w, h;
    if (std::sscanf(c.waitFor("ready").c_str(), "ready %d %d %d %d", &x, &y, &w, &h) != 4) {
        c.stop();
        return {};
    }
    return QRect(x, y, w, h);
}

/// Endless play in the real program: the longest time without a picture between the first
/// file's picture (or, for a sound-only first file, the end of its sound) and the second's;
/// NaN when the run failed.
double transitionGap(Setup &setup, Recorder &rec, const QString &first, const QString &second,
                     bool firstHasPicture, double *soundOver = nullptr)
{
    Child c;
    const QRect area = startPair(setup, c, first, second);
    if (area.isEmpty())
        return std::nan("");
    const QRect r = centreOf(area);
    QThread::msleep(500);
    const QImage idle = grab(r);
    rec.arm();
    c.send("go\n");
    c.waitFor("clicked");
    // A picture before the end counts, negative; NaN when the run failed.
    double gap = std::nan("");
    if (firstHasPicture) {
        // Until the first picture, then the longest run without one until the second file
        // has shown its picture for a second.
        if (waitForPicture(r, idle, 5000) > 0) {
            long long blackSince = 0, longest = 0, pictureAgain = 0;
            const long long until = bench::monotonicNs() + 9000000000LL;
            while (bench::monotonicNs() < until) {
                const bool shown = pictureAt(r, idle);
                const long long now = bench::monotonicNs();
                if (!shown && blackSince == 0)
                    blackSince = now;
                if (shown && blackSince != 0) {
                    longest = std::max(longest, now - blackSince);
                    blackSince = 0;
                    pictureAgain = now;
                }
                if (pictureAgain && now - pictureAgain > 1000000000LL)
                    break;
                usleep(2000);
            }
            gap = double(longest) / 1e6;
        }
    } else if (waitForSound(rec, 5000) > 0) {
        // The sound-only file is 3 s long: from its last sound to the video's first picture.
        const long long soundStart = rec.firstLoud();
        const long long picture = waitForPicture(r, idle, 8000);
        if (picture > 0)
            gap = double(picture - soundStart) / 1e6 - 3000;
        // The video's sound, counted in samples from the first: how far it came before the
        // sound-only file's 3 s were over.
        const long long until = bench::monotonicNs() + 2000000000LL;
        while (soundOver && rec.highToneAfterFirstMs() < 0 && bench::monotonicNs() < until)
            usleep(10000);
        if (soundOver && rec.highToneAfterFirstMs() >= 0)
            *soundOver = 3000 - rec.highToneAfterFirstMs();
    }
    c.stop();
    return gap;
}

/// Endless play of two marked videos: which frames were seen at the join, and how long.
marks::Join markedJoin(Setup &setup, const QString &first, const QString &second)
{
    Child c;
    const QRect area = startPair(setup, c, first, second);
    if (area.isEmpty())
        return {};
    // One row across the middle of the area: the band of marks whatever the scale.
    const QRect row(area.x(), area.y() + area.height() / 2, area.width(), 1);
    c.send("go\n");
    c.waitFor("clicked");
    std::vector<marks::Sample> samples;
    samples.reserve(1 << 16);
    const long long until = bench::monotonicNs() + (kMarkedSeconds * 2 + 4) * 1000000000LL;
    bool secondShown = false, secondMoved = false;
    int secondFirst = -1;
    long long secondSince = 0;
    while (bench::monotonicNs() < until && samples.size() < samples.capacity()) {
        const int value = marks::readRow(grab(row));
        const long long now = bench::monotonicNs();
        samples.push_back({now, value});
        // Until the second video has moved past the first frame it showed.
        if (value >= marks::kSecond && !secondShown) {
            secondShown = true;
            secondSince = now;
            secondFirst = value;
        } else if (secondShown && value > secondFirst && !secondMoved) {
            secondMoved = true;
            secondSince = now;
        }
        if (secondMoved && now - secondSince > 500000000LL)
            break;
        usleep(500);
    }
    c.stop();
    if (qEnvironmentVariableIsSet("KORVEL_BENCH_VERBOSE")) {
        // What was read, as runs of one value: where a join went wrong.
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (i == 0 || samples[i].value != samples[i - 1].value)
                std::fprintf(stderr, "marks %lld %d\n", samples[i].ns / 1000000, samples[i].value);
    }
    return marks::analyse(samples, kMarkedSeconds * kMarkedFps, kMarkedFps);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s KORVEL BARE_ENGINE [RUNS]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const int runs = argc > 3 ? std::max(3, std::atoi(argv[3])) : 5;
    Setup setup;
    setup.korvel = argv[1];
    setup.bare = argv[2];
    setup.window = qEnvironmentVariableIsSet("KORVEL_PLAY_WINDOW")
                       ? std::max(2.0, qEnvironmentVariable("KORVEL_PLAY_WINDOW").toDouble())
                       : 8.0;
    for (const QByteArray &o : vlcEngineOptions(false, true))
        setup.engineOptions.push_back(o.toStdString());
    setup.haveMpv = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();

    QTemporaryDir dir;
    const QString root = dir.path();
    setup.runtime = root;
    if (!makeMedia(root, int(setup.window + 6))) {
        std::fprintf(stderr, "ffmpeg could not make the media (installed? see bench.sh)\n");
        return 2;
    }
    // The stream of zeros asks for a short latency, so that the first sound of a player is
    // taken at once.
    bench::SoundServer sound;
    if (!sound.start(root, bench::SoundServer::Sink::Pipe, kRate, 20))
        return 2;
    setup.env = {"PULSE_SERVER=" + sound.address().toStdString()};
    Recorder rec(root + "/sink.pcm");

    const std::map<std::string, QString> files = {{"mp3", root + "/tone.mp3"},
                                                  {"video", root + "/clip.mpg"},
                                                  {"video720", root + "/clip720.mp4"}};
    std::vector<std::string> kinds = {"mp3", "video", "video720"};
    const std::string only = qgetenv("KORVEL_PLAY_ONLY").toStdString();
    const bool oneFile = files.count(only) > 0;
    if (oneFile)
        kinds = {only};
    std::map<std::string, Figures> fig;
    std::vector<double> videoGaps, soundToVideo, soundOver;
    // For each pair of marked files: MPEG program streams, then Matroska.
    std::vector<double> framesLost[2], framesRepeated[2];
    const bool transitionsOnly = only == "transitions";
    for (int run = 0; run < runs; ++run) {
        for (const std::string &kind : transitionsOnly ? std::vector<std::string>() : kinds) {
            const QString &file = files.at(kind);
            const bool video = kind != "mp3";
            measure(setup, rec, Player::Korvel, file, video, fig["korvel " + kind]);
            measure(setup, rec, Player::Bare, file, video, fig["bare " + kind]);
            if (setup.haveMpv)
                measure(setup, rec, Player::Mpv, file, video, fig["mpv " + kind]);
        }
        if (oneFile)
            continue;
        const double g =
            transitionGap(setup, rec, root + "/short a.mpg", root + "/short b.mpg", true);
        if (!std::isnan(g))
            videoGaps.push_back(g);
        double over = -1e9;
        const double s =
            transitionGap(setup, rec, root + "/short.mp3", root + "/short a.mpg", false, &over);
        if (!std::isnan(s))
            soundToVideo.push_back(s);
        if (over > -1e9)
            soundOver.push_back(over);
        for (int pair = 0; pair < 2; ++pair) {
            const QString ext = pair == 0 ? ".mpg" : ".mkv";
            const marks::Join j =
                markedJoin(setup, root + "/marked a" + ext, root + "/marked b" + ext);
            if (j.seen) {
                framesLost[pair].push_back(j.lost);
                framesRepeated[pair].push_back(j.repeated);
            }
        }
    }
    sound.stop();

    auto med = [&](const std::string &key, std::vector<double> Figures::*what) {
        return bench::stats(fig[key].*what).median;
    };
    auto beside = [&](const std::string &kind, std::vector<double> Figures::*what,
                      const char *format) {
        std::string s = "bare engine " + bench::fmt(format, med("bare " + kind, what));
        if (setup.haveMpv)
            s += ", mpv --vo=x11 " + bench::fmt(format, med("mpv " + kind, what));
        return s;
    };
    for (const std::string &kind : transitionsOnly ? std::vector<std::string>() : kinds) {
        const bool video = kind != "mp3";
        const std::string what = kind == "mp3"     ? "MP3"
                                 : kind == "video" ? "video 640x360"
                                                   : "video 1280x720 H.264";
        const Figures &k = fig["korvel " + kind];
        const double idle = bench::stats(k.idleRss).median;
        double cpuGoal = med("bare " + kind, &Figures::cpu) * 1.1;
        std::string cpuNote = "goal: bare engine + 10 %";
        if (video && setup.haveMpv) {
            cpuGoal = med("mpv " + kind, &Figures::cpu);
            cpuNote = "goal: mpv's";
        }
        bench::row(what + ": CPU per second of playback", bench::stats(k.cpu), "ms", cpuGoal,
                   beside(kind, &Figures::cpu, "%.1f ms") + "; " + cpuNote, int(k.cpu.size()));
        // Beside mpv, a video's memory is held to mpv's and 5 MB; without it, to the idle
        // program's and what a video's pictures take.
        double rssGoal = idle + (video ? 60 : 15);
        std::string rssNote = video ? ", goal idle + 60" : ", goal idle + 15";
        if (video && setup.haveMpv) {
            rssGoal = med("mpv " + kind, &Figures::rss) + 5;
            rssNote = ", goal mpv's + 5";
        }
        bench::row(what + ": resident memory while playing", bench::stats(k.rss), "MB", rssGoal,
                   beside(kind, &Figures::rss, "%.0f MB") + "; idle before " +
                       bench::fmt("%.0f MB", idle) + rssNote,
                   int(k.rss.size()));
        double startGoal = video ? 250 : 150;
        std::string startNote = " (from their play command)";
        if (setup.haveMpv) {
            startGoal = med("mpv " + kind, &Figures::start);
            startNote += "; goal mpv's";
        }
        bench::row(what + (video ? ": double-click to first picture in place"
                                 : ": double-click to first sound"),
                   bench::stats(k.start), "ms", startGoal,
                   beside(kind, &Figures::start, "%.0f ms") + startNote, int(k.start.size()));
    }
    if (oneFile)
        return 0;
    // The next picture is due at the refresh after the last one, or as the sound ends.
    bench::row("endless play, video to video: time without a picture", bench::stats(videoGaps),
               "ms", 0, "two 3 s MPEG-1 files", int(videoGaps.size()));
    for (int pair = 0; pair < 2; ++pair) {
        const std::string kind = pair == 0 ? "MPEG program streams" : "Matroska";
        bench::row("endless play, video to video (" + kind + "): frames lost at the join",
                   bench::stats(framesLost[pair]), "frames", 0,
                   "two 3 s MPEG-1 files at 30 fps, each frame's number read off the screen: "
                   "the first's last frames and the second's first frames never shown",
                   int(framesLost[pair].size()));
        bench::row("endless play, video to video (" + kind + "): frames repeated at the join",
                   bench::stats(framesRepeated[pair]), "frames", 0,
                   "the same files: frame times the picture stood still at the join beyond the "
                   "two frames' own",
                   int(framesRepeated[pair].size()));
    }
    bench::row(
        "endless play, MP3 to video: end of sound to first picture", bench::stats(soundToVideo),
        "ms", 0,
        "a 3 s MP3, then a 3 s MPEG-1 file; the sink's start of sound + 3 s taken as its end",
        int(soundToVideo.size()));
    // Negative: the video's sound began that long after the file's end, with silence between.
    bench::row("endless play, MP3 to video: the video's sound over the MP3's end",
               bench::stats(soundOver), "ms", 0,
               "in samples from the sink's first sound; to 10 ms, negative a silence between",
               int(soundOver.size()));
    return 0;
}
