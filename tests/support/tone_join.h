#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

/// One continuous tone cut in two files, and what a recording of the two played one after
/// the other shows at the join. Shared by the join tests and the gap benchmark.
namespace tone_join {

constexpr int kRate = 44100;
/// 110.25 Hz: exactly 400 frames a cycle at 44.1 kHz, so that an offset of up to 200 frames
/// either way is told by the phase alone (most encoders' delays are shorter or a
/// multiple of their frame, which the tone's length shows).
constexpr double kHz = kRate / 400.0;
constexpr int kPeriod = 400;
/// Half the tone's peak in 16-bit units: loud enough that only a true gap is quiet.
constexpr double kAmplitude = 16384;
/// Each half is this long: no codec's frame size divides it, so every encoder pads the
/// first half's end and has to say so for it to join.
constexpr int kHalfFrames = kRate;

/// One way of encoding the halves, named by the file's extension.
struct Format {
    const char *ext;
    /// ffmpeg's output arguments (codec and container).
    QStringList codec;
    /// The format tells the decoder how long the sound is (its encoder delay and padding), so
    /// that a join can be sample-exact.
    bool exact;
};

/// The formats whose joins are measured.
const QList<Format> &formats();

/// Writes "<base> 1.<ext>" and "<base> 2.<ext>" into folder: the first and the second half of
/// one stereo tone, cut at kHalfFrames. Returns the two paths; throws std::runtime_error when
/// ffmpeg fails.
QStringList writeHalves(const QString &folder, const Format &format,
                        const QString &base = QStringLiteral("tone"));

/// What a recording of the two halves shows.
struct Join {
    bool found = false;          ///< the tone was heard at all
    double longestSilenceMs = 0; ///< the longest quiet stretch inside the tone
    double offsetFrames = 0;     ///< the tone after the join against the tone before it: 0
                                 ///< when continuous, -n after n frames of silence or
                                 ///< repeats, +n when n frames went missing (within ±200)
    long lengthDifference = 0;   ///< frames heard from the tone's start to its end, less
                                 ///< the tone's own length (both halves)
};

/// How far the tone in samples[at, at + 4000) stands from the tone of the source at
/// sourceFrame (its frame at `at`), in frames within ±200: 0 when they are in step.
double offsetAt(const std::vector<int> &samples, long at, long sourceFrame);

/// Reads the join from one channel of a recording at kRate that holds the tone once.
Join measure(const std::vector<int> &samples);

} // namespace tone_join
