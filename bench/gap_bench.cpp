// The audible gap between the end of one entry and the sound of the next in endless play,
// with the real Form1 and its libVLC player on an X display. A PulseAudio server of our
// own plays into a pipe paced by the system clock; the pipe is recorded, and the silences
// between two generated tones and the length of each tone are read from the recording.
//
//   korvel_bench_gap [TRANSITIONS]
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "bench_util.h"
#include "main_window/qt/form1.h"

namespace {

constexpr int kRate = 44100;
constexpr double kToneSeconds = 1.0;

/// A tone as a Sun/NeXT .au file (16-bit linear PCM, big-endian, stereo): exact length,
/// no encoder padding.
void writeTone(const QString &path, double hz)
{
    const int frames = int(kRate * kToneSeconds);
    QByteArray data;
    data.reserve(frames * 4);
    for (int i = 0; i < frames; ++i) {
        const auto s = qint16(std::lround(12000 * std::sin(2 * M_PI * hz * i / kRate)));
        for (int c = 0; c < 2; ++c) {
            data.append(char((s >> 8) & 0xff));
            data.append(char(s & 0xff));
        }
    }
    auto be32 = [](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(be32(0x2e736e64) + be32(24) + be32(quint32(data.size())) + be32(3) + be32(kRate) +
            be32(2));
    f.write(data);
}

/// Reads the sink's pipe on a thread of its own for as long as it runs.
class Recorder {
public:
    explicit Recorder(const QString &fifo)
    {
        m_fd = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        m_thread = std::thread([this] { run(); });
    }
    ~Recorder() { stop(); }
    bool ok() const { return m_fd >= 0; }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }
    /// Frames recorded so far, as the louder channel's magnitude.
    std::vector<int> levels()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> out(m_bytes.size() / 4);
        for (size_t i = 0; i < out.size(); ++i) {
            auto sample = [&](size_t at) {
                return int(qint16(quint8(m_bytes[at]) | (quint8(m_bytes[at + 1]) << 8)));
            };
            out[i] = std::max(std::abs(sample(4 * i)), std::abs(sample(4 * i + 2)));
        }
        return out;
    }

private:
    void run()
    {
        char buf[65536];
        while (!m_stop && m_fd >= 0) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = read(m_fd, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bytes.insert(m_bytes.end(), buf, buf + n);
            }
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<char> m_bytes;
};

struct Segment {
    size_t start, end; // frames, end exclusive
};

/// The sounding stretches of the recording: runs of loud frames with no silence longer than
/// 2 ms inside (a tone crosses zero every ~1 ms).
std::vector<Segment> segments(const std::vector<int> &levels)
{
    constexpr int kThreshold = 200;
    const size_t maxQuiet = kRate * 2 / 1000;
    std::vector<Segment> out;
    size_t lastLoud = 0;
    bool in = false;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] < kThreshold)
            continue;
        if (in && i - lastLoud <= maxQuiet) {
            lastLoud = i;
            continue;
        }
        if (in)
            out.back().end = lastLoud + 1;
        out.push_back({i, i + 1});
        in = true;
        lastLoud = i;
    }
    if (in)
        out.back().end = lastLoud + 1;
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const int transitions = argc > 1 ? std::max(5, std::atoi(argv[1])) : 8;
    QTemporaryDir dir;
    const QString root = dir.path();
    // The engine reads these when it first starts, which is after this point.
    qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + root + "/native"));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

    QFile config(root + "/bench.pa");
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("load-module module-pipe-sink file=%1/sink.pcm sink_name=bench "
                                "format=s16le rate=%2 channels=2 use_system_clock_for_timing=yes\n"
                                "load-module module-native-protocol-unix auth-anonymous=1 "
                                "socket=%1/native\n"
                                "set-default-sink bench\n")
                     .arg(root)
                     .arg(kRate)
                     .toUtf8());
    config.close();
    QProcess pulse;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root);
    pulse.setProcessEnvironment(env);
    pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pulse.start(QStringLiteral("pulseaudio"),
                {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                 "--log-level=error", "-F", config.fileName()});
    for (int i = 0; i < 100 && !QFile::exists(root + "/native"); ++i)
        QThread::msleep(20);
    if (!QFile::exists(root + "/sink.pcm")) {
        std::fprintf(stderr, "pulseaudio did not start (installed? see bench.sh)\n");
        return 2;
    }
    // An idle sink writes nothing to its pipe, which would shorten every silence in the
    // recording: a stream of zeros keeps it running.
    QProcess keepAlive;
    QProcessEnvironment clientEnv = env;
    clientEnv.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + root + "/native");
    keepAlive.setProcessEnvironment(clientEnv);
    keepAlive.start(QStringLiteral("pacat"),
                    {"-p", "--raw", "--format=s16le", QStringLiteral("--rate=%1").arg(kRate),
                     "--channels=2", "/dev/zero"});
    if (!keepAlive.waitForStarted(3000)) {
        std::fprintf(stderr, "pacat did not start (pulseaudio-utils installed? see bench.sh)\n");
        return 2;
    }
    Recorder recorder(root + "/sink.pcm");

    writeTone(root + "/tone a.au", 440);
    writeTone(root + "/tone b.au", 660);
    Form1 form1;
    form1.show();
    form1.module1().ListAddFile(root + "/tone a.au");
    form1.module1().ListAddFile(root + "/tone b.au");
    auto *next = form1.findChild<QAction *>(QStringLiteral("next"));
    if (!next) {
        std::fprintf(stderr, "Form1 has no action next\n");
        return 2;
    }
    QTimer::singleShot(300, next, &QAction::trigger);
    // Until enough tones have followed one another, or a generous time limit.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (segments(recorder.levels()).size() >= size_t(transitions) + 2)
            app.quit();
    });
    check.start(250);
    QTimer::singleShot(int(5000 + 3000 * transitions * kToneSeconds), &app, &QApplication::quit);
    app.exec();
    form1.module1().MediaStop();
    QThread::msleep(300);
    recorder.stop();
    keepAlive.kill();
    keepAlive.waitForFinished(2000);
    pulse.terminate();
    pulse.waitForFinished(2000);

    const std::vector<int> levels = recorder.levels();
    const std::vector<Segment> segs = segments(levels);
    if (qEnvironmentVariableIsSet("KORVEL_BENCH_VERBOSE")) {
        std::fprintf(stderr, "recorded %.3f s\n", double(levels.size()) / kRate);
        for (const Segment &s : segs)
            std::fprintf(stderr, "sound %.4f to %.4f s\n", double(s.start) / kRate,
                         double(s.end) / kRate);
    }
    std::vector<double> gaps, lengths;
    for (size_t i = 0; i + 1 < segs.size(); ++i) {
        gaps.push_back(1000.0 * double(segs[i + 1].start - segs[i].end) / kRate);
        lengths.push_back(1000.0 * double(segs[i].end - segs[i].start) / kRate);
    }
    if (gaps.size() < 5) {
        std::printf("| gap between entries in endless play | - | - | - | ms | <= 20 | NO | %zu | "
                    "only %zu tones heard |\n",
                    gaps.size(), segs.size());
        return 1;
    }
    // A transition is clean when both tones around it were heard whole (within 10 ms).
    const double tone = 1000 * kToneSeconds;
    std::vector<double> cleanGaps;
    for (size_t i = 0; i + 1 < lengths.size(); ++i) {
        if (std::abs(lengths[i] - tone) <= 10 && std::abs(lengths[i + 1] - tone) <= 10)
            cleanGaps.push_back(gaps[i]);
    }
    const bench::Stats len = bench::stats(lengths);
    bench::row(
        "gap between entries in endless play, every transition", bench::stats(gaps), "ms", 20,
        "each " + bench::fmt("%.0f", tone) + " ms tone heard for " + bench::fmt("%.1f", len.min) +
            " to " + bench::fmt("%.1f ms", len.max) +
            (len.min < tone - 1 || len.max > tone + 1 ? " (not every file heard whole and alone)"
                                                      : " (every file heard whole)"),
        int(gaps.size()));
    if (!cleanGaps.empty())
        bench::row("gap between entries, transitions with both tones heard whole",
                   bench::stats(cleanGaps), "ms", 20,
                   bench::fmt("%.0f", double(cleanGaps.size())) + " of " +
                       bench::fmt("%.0f", double(gaps.size())) + " transitions",
                   int(cleanGaps.size()));
    return 0;
}
