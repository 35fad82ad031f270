#include "support/tone_join.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QDir>
#include <QProcess>

namespace tone_join {

namespace {

constexpr double kOmega = 2 * M_PI / kPeriod;
// Below this a sample counts as quiet: the tone passes zero faster than 250 a frame, so a
// continuous tone is quiet for one frame at a time at most.
constexpr int kQuiet = 100;
// The tone's start and end are read where it first and last reaches this level, and put back
// by the frames it takes the sine to get there.
constexpr int kLoud = 1000;
// Quiet for this long after the tone: it has ended (a join's gap is far shorter).
constexpr int kEndedFrames = kRate / 2;
// The phase is read over ten whole cycles, kept this far from the join: a lossy codec smears
// only a frame or two of its length around its own ends.
constexpr int kWindow = 10 * kPeriod;
constexpr int kClear = 3000;

// The phase of the tone over samples [from, from + kWindow), against the recording's own
// frame count: a continuous tone has one phase throughout.
double phaseAt(const std::vector<int> &samples, long from)
{
    double s = 0, c = 0;
    for (long n = from; n < from + kWindow; ++n) {
        s += samples[size_t(n)] * std::sin(kOmega * double(n));
        c += samples[size_t(n)] * std::cos(kOmega * double(n));
    }
    return std::atan2(c, s);
}

} // namespace

const QList<Format> &formats()
{
    using L = QStringList;
    static const QList<Format> table = {
        {"wav", L{"-c:a", "pcm_s16le"}, true},
        {"flac", L{"-c:a", "flac"}, true},
        {"wv", L{"-c:a", "wavpack"}, true},
        // Vorbis and Opus say where the sound ends by the last page's granule position,
        // Opus where it starts by its pre-skip.
        {"ogg", L{"-c:a", "libvorbis"}, true},
        {"opus", L{"-c:a", "libopus"}, true},
        // MP4 says both by its edit list.
        {"m4a", L{"-c:a", "aac"}, true},
        // LAME's header gives the encoder's delay and padding.
        {"mp3", L{"-c:a", "libmp3lame"}, true},
        // A bare AAC stream says nothing of either.
        {"aac", L{"-c:a", "aac", "-f", "adts"}, false},
    };
    return table;
}

QStringList writeHalves(const QString &folder, const Format &format, const QString &base)
{
    const QString channel = QStringLiteral("0.5*sin(2*PI*%1*t)").arg(kHz, 0, 'f', 2);
    const QString source = QStringLiteral("aevalsrc=%1|%1:s=%2:d=%3")
                               .arg(channel)
                               .arg(kRate)
                               .arg(2.0 * kHalfFrames / kRate, 0, 'f', 3);
    const QStringList cuts = {
        QStringLiteral("atrim=end_sample=%1").arg(kHalfFrames),
        QStringLiteral("atrim=start_sample=%1,asetpts=N/SR/TB").arg(kHalfFrames),
    };
    QStringList paths;
    for (int half = 0; half < 2; ++half) {
        const QString path = QDir(folder).filePath(
            QStringLiteral("%1 %2.%3").arg(base).arg(half + 1).arg(QLatin1StringView(format.ext)));
        QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", source, "-af", cuts[half]};
        args << format.codec << path;
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        ffmpeg.start(QStringLiteral("ffmpeg"), args);
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
            ffmpeg.exitCode() != 0)
            throw std::runtime_error("ffmpeg failed for " + path.toStdString() + ": " +
                                     ffmpeg.readAll().toStdString());
        paths << path;
    }
    return paths;
}

double offsetAt(const std::vector<int> &samples, long at, long sourceFrame)
{
    if (at < 0 || at + kWindow > long(samples.size()))
        return kPeriod; // out of reach: no offset within ±200 says so
    const double jump = phaseAt(samples, at) - kOmega * double(sourceFrame - at);
    return std::remainder(jump, 2 * M_PI) / kOmega;
}

Join measure(const std::vector<int> &samples)
{
    Join join;
    const long size = long(samples.size());
    auto loud = [&](long n) { return std::abs(samples[size_t(n)]) >= kLoud; };
    long first = 0;
    while (first < size && !loud(first))
        ++first;
    if (first == size)
        return join;
    // The last loud frame before the tone has ended.
    long last = first;
    for (long n = first; n < size && n - last < kEndedFrames; ++n) {
        if (loud(n))
            last = n;
    }
    const double rise = std::asin(kLoud / kAmplitude) / kOmega;
    const double start = double(first) - rise;
    join.lengthDifference =
        std::lround(double(last - first + 1) + 2 * rise) - long(2) * kHalfFrames;

    long quietRun = 0, longest = 0, longestEnd = 0;
    for (long n = first; n <= last; ++n) {
        if (std::abs(samples[size_t(n)]) < kQuiet) {
            if (++quietRun > longest) {
                longest = quietRun;
                longestEnd = n + 1;
            }
        } else {
            quietRun = 0;
        }
    }
    join.longestSilenceMs = 1000.0 * double(longest) / kRate;

    // Where the first half should end; a gap there moves the second half later.
    const long nominal = std::lround(start) + kHalfFrames;
    const long before = nominal - kClear - kWindow;
    long after = nominal + kClear;
    if (longest > 2 && std::abs(longestEnd - nominal) < kRate / 2)
        after = std::max(after, longestEnd + kClear);
    if (before < first || after + kWindow > last)
        return join;
    double jump = phaseAt(samples, after) - phaseAt(samples, before);
    jump = std::remainder(jump, 2 * M_PI);
    join.offsetFrames = jump / kOmega;
    join.found = true;
    return join;
}

} // namespace tone_join
