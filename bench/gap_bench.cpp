// The audible gap between the end of one entry and the sound of the next in endless play,
// with the real Form1 and its libVLC player on an X display. A PulseAudio server of our
// own plays into a pipe paced by the system clock; the pipe is recorded, and the silences
// between two generated tones and the length of each tone are read from the recording.
//
//   korvel_bench_gap [TRANSITIONS]
//
// With "join": one continuous tone cut in two files, for each format ffmpeg writes (FLAC,
// WAV, WavPack, Ogg Vorbis, Opus, M4A, MP3, bare AAC), played as two entries: the longest
// silence in the tone and how far the second half's samples stand from where the first
// half left them (frames lost or repeated), read from the recording.
//
//   korvel_bench_gap join
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

#include "bench_sound_server.h"
#include "bench_util.h"
#include "main_window/qt/form1.h"
#include "support/tone_join.h"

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
    /// Frames recorded so far.
    size_t frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes.size() / 4;
    }
    /// The left channel of every frame recorded so far.
    std::vector<int> left()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> out(m_bytes.size() / 4);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = int(qint16(quint8(m_bytes[4 * i]) | (quint8(m_bytes[4 * i + 1]) << 8)));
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
    double start, end; // frames, end exclusive
};

/// Where each tone sounds in the recording. The tones are whole numbers of cycles that
/// begin and end on a zero crossing, so each one is told by the spacing of its crossings
/// (a half period: 50.1 frames at 440 Hz, 33.4 at 660 Hz). Where one tone runs straight into
/// the next, the crossing between them is where one ends and the other begins; after or
/// before silence, the half-wave beyond the outermost crossing is part of the tone. Silence,
/// or a cut in the middle of a cycle, ends a segment: a tone cut into pieces shows as
/// several shorter segments.
std::vector<Segment> toneSegments(const std::vector<int> &left)
{
    constexpr int kQuiet = 200;
    std::vector<size_t> crossings;
    for (size_t i = 1; i < left.size(); ++i) {
        if ((left[i - 1] < 0) != (left[i] < 0) &&
            std::max(std::abs(left[i - 1]), std::abs(left[i])) > kQuiet)
            crossings.push_back(i);
    }
    auto toneOf = [](size_t spacing) {
        if (spacing >= 45 && spacing <= 56)
            return 440;
        if (spacing >= 30 && spacing <= 37)
            return 660;
        return 0;
    };
    struct Run {
        size_t first, last; // indices into crossings
        int tone;
    };
    std::vector<Run> runs;
    for (size_t i = 1; i < crossings.size(); ++i) {
        const int t = toneOf(crossings[i] - crossings[i - 1]);
        if (t == 0)
            continue;
        if (!runs.empty() && runs.back().tone == t && runs.back().last == i - 1)
            runs.back().last = i;
        else
            runs.push_back({i - 1, i, t});
    }
    auto loud = [&](double from, double to) {
        for (auto i = size_t(std::max(0.0, from)); i < size_t(std::max(0.0, to)) && i < left.size();
             ++i) {
            if (std::abs(left[i]) > kQuiet)
                return true;
        }
        return false;
    };
    std::vector<Segment> out;
    for (size_t r = 0; r < runs.size(); ++r) {
        const double half = kRate / (2.0 * runs[r].tone);
        double start = double(crossings[runs[r].first]);
        double end = double(crossings[runs[r].last]);
        const bool joinedBefore = r > 0 && runs[r - 1].last == runs[r].first;
        const bool joinedAfter = r + 1 < runs.size() && runs[r + 1].first == runs[r].last;
        if (!joinedBefore && loud(start - half, start))
            start -= half;
        if (!joinedAfter && loud(end, end + half))
            end += half;
        out.push_back({start, end});
    }
    return out;
}

/// Plays the two halves of a tone cut in two for every format, each pair followed by a rest
/// so that the tone's end is heard as such, and prints one row per format.
int measureJoins(QApplication &app, const QString &root, Recorder &recorder)
{
    const QString rest = root + "/rest.au";
    writeTone(rest, 0);
    int failed = 0;
    for (const tone_join::Format &format : tone_join::formats()) {
        const std::string name = std::string("join of a tone cut in two, ") + format.ext;
        QStringList halves;
        try {
            halves = tone_join::writeHalves(root, format, QStringLiteral("join"));
        } catch (const std::exception &e) {
            std::printf("| %s | - | - | - | ms | <= 1 | NO | 0 | %s |\n", name.c_str(), e.what());
            ++failed;
            continue;
        }
        const size_t mark = recorder.frames();
        {
            Form1 form1;
            form1.show();
            for (const QString &file : {halves[0], halves[1], rest})
                form1.module1().ListAddFile(file);
            auto *next = form1.findChild<QAction *>(QStringLiteral("next"));
            if (!next) {
                std::fprintf(stderr, "Form1 has no action next\n");
                return 2;
            }
            QTimer::singleShot(300, next, &QAction::trigger);
            // Both halves (2 s) and part of the rest, with room for a slow start.
            QTimer::singleShot(300 + 2000 + 1500, &app, &QApplication::quit);
            app.exec();
            form1.module1().MediaStop();
        }
        const std::vector<int> all = recorder.left();
        const std::vector<int> heard(all.begin() + long(std::min(mark, all.size())), all.end());
        const tone_join::Join join = tone_join::measure(heard);
        if (!join.found) {
            std::printf("| %s | - | - | - | ms | <= 1 | NO | 1 | the tone was not heard whole |\n",
                        name.c_str());
            ++failed;
            continue;
        }
        const double silence = join.longestSilenceMs;
        bench::row(name + ": longest silence in the tone", bench::stats({silence}), "ms", 1,
                   bench::fmt("second half %+.1f frames from where the first left off",
                              join.offsetFrames) +
                       bench::fmt(", tone %+.0f frames against its length",
                                  double(join.lengthDifference)) +
                       (format.exact ? "" : " (the format does not say its padding)"),
                   1);
    }
    return failed > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool joins = argc > 1 && std::strcmp(argv[1], "join") == 0;
    const int transitions = argc > 1 && !joins ? std::max(5, std::atoi(argv[1])) : 8;
    QTemporaryDir dir;
    const QString root = dir.path();
    // The engine reads these when it first starts, which is after this point.
    qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + root + "/native"));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

    bench::SoundServer sound;
    if (!sound.start(root, bench::SoundServer::Sink::Pipe, kRate))
        return 2;
    Recorder recorder(root + "/sink.pcm");
    if (joins) {
        const int result = measureJoins(app, root, recorder);
        recorder.stop();
        sound.stop();
        return result;
    }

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
        if (toneSegments(recorder.left()).size() >= size_t(transitions) + 2)
            app.quit();
    });
    check.start(250);
    QTimer::singleShot(int(5000 + 3000 * transitions * kToneSeconds), &app, &QApplication::quit);
    app.exec();
    form1.module1().MediaStop();
    QThread::msleep(300);
    recorder.stop();
    sound.stop();

    const std::vector<int> levels = recorder.left();
    const std::vector<Segment> segs = toneSegments(levels);
    if (qEnvironmentVariableIsSet("KORVEL_BENCH_VERBOSE")) {
        std::fprintf(stderr, "recorded %.3f s\n", double(levels.size()) / kRate);
        for (const Segment &s : segs)
            std::fprintf(stderr, "tone %.4f to %.4f s\n", s.start / kRate, s.end / kRate);
    }
    std::vector<double> gaps, lengths;
    for (size_t i = 0; i + 1 < segs.size(); ++i) {
        gaps.push_back(1000.0 * (segs[i + 1].start - segs[i].end) / kRate);
        lengths.push_back(1000.0 * (segs[i].end - segs[i].start) / kRate);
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
