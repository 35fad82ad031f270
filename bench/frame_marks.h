#pragma once
// Videos whose every frame carries its own number, and the reading of those numbers back off
// the screen: what tells which frames of two videos in a row were shown, and for how long.
//
// Each frame is mid-grey with a band of 8 blocks across the middle half of the picture, one
// bit each (white 1, black 0), lowest bit on the left: the frame's number, plus 128 in the
// second video. Blocks of 40x60 pixels survive MPEG-1 and any scale the player picks; the
// band is found on the screen by where the grey stops, so the reader need not know the scale.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include <QImage>
#include <QSize>
#include <QString>

namespace marks {

constexpr int kBits = 8;
/// Added to the frame numbers of the second video of a pair.
constexpr int kSecond = 128;

/// The lavfi source of a marked 640x360 video of the given length, frames numbered from
/// `offset` on.
inline QString source(int fps, int seconds, int offset)
{
    return QStringLiteral("nullsrc=size=640x360:rate=%1:duration=%2,"
                          "geq=lum='if(between(Y,150,209)*between(X,160,479),"
                          "16+219*mod(floor((N+%3)/pow(2,floor((X-160)/40))),2),128)'"
                          ":cb=128:cr=128")
        .arg(fps)
        .arg(seconds)
        .arg(offset);
}

/// A lavfi graph (for `-f lavfi -i`): `background`, a 640x360 lavfi source at `fps`, with the
/// band of marks laid over it where source() has it, on a grey strip 40 pixels wider on either
/// side, and the whole scaled to `size`; frames numbered from 0. The band is made without an
/// alpha plane (one left unset lays nothing over). A moving picture around the marks costs the
/// decoder as a plain video does.
inline QString over(const QString &background, int fps, int seconds, const QSize &size)
{
    return QStringLiteral("%1[bg];nullsrc=size=400x60:rate=%2:duration=%3,format=yuv444p,"
                          "geq=lum='if(between(X,40,359),"
                          "16+219*mod(floor(N/pow(2,floor((X-40)/40))),2),128)'"
                          ":cb=128:cr=128[band];[bg][band]overlay=120:150,scale=%4:%5[out0]")
        .arg(background)
        .arg(fps)
        .arg(seconds)
        .arg(size.width())
        .arg(size.height());
}

/// The number a row of the screen through the middle of the picture shows; -1 for none
/// (black, the logo, a picture in transition, two pictures at once). `band`, when given, is
/// set to where the band lies along the row (its first and last pixel): where the picture is
/// and at what size.
inline int readRow(const QImage &row, std::pair<int, int> *band = nullptr)
{
    const int w = row.width();
    auto grey = [&](int x) { return qGray(row.pixel(x, 0)); };
    auto isGrey = [](int g) { return g > 90 && g < 170; };
    // The band sits in the middle of the picture, which sits in the middle of the area; it
    // ends where a run of grey starts on either side (thin grey seams inside it are the
    // encoder's and the scaler's, at the blocks' edges, the middle one included).
    constexpr int kMargin = 16;
    auto edge = [&](int from, int step) {
        int greyRun = 0;
        for (int x = from; x >= 0 && x < w; x += step) {
            greyRun = isGrey(grey(x)) ? greyRun + 1 : 0;
            if (greyRun == kMargin)
                return x - step * kMargin;
        }
        return -1;
    };
    const int middle = w / 2;
    const int left = edge(middle, -1);
    const int right = edge(middle, 1);
    if (left < 0 || right < 0 || right - left < 4 * kBits)
        return -1;
    if (band)
        *band = {left, right};
    const double block = double(right - left + 1) / kBits;
    int value = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        // The middle half of each block: its edges smear under compression and scaling.
        const int from = left + int(std::ceil(block * (bit + 0.25)));
        const int to = left + int(block * (bit + 0.75));
        int sum = 0, n = 0;
        for (int x = from; x <= to; ++x, ++n)
            sum += grey(x);
        const int mean = n ? sum / n : 128;
        if (mean > 190)
            value |= 1 << bit;
        else if (mean >= 60)
            return -1;
    }
    return value;
}

/// A frame read at a start: when, and where its band lay.
struct Read {
    long long ns;
    std::pair<int, int> band;
};

/// The first of the frames read at a start (in time order) that lies where the picture stays:
/// where the last one read lies, a few pixels either way for the codec's blocks. A first frame
/// drawn elsewhere or at another size (in the corner, at the picture's own size) does not
/// count. Null when none was read.
inline const Read *firstInPlace(const std::vector<Read> &reads)
{
    if (reads.empty())
        return nullptr;
    const std::pair<int, int> steady = reads.back().band;
    for (const Read &r : reads) {
        if (std::abs(r.band.first - steady.first) <= 3 &&
            std::abs(r.band.second - steady.second) <= 3)
            return &r;
    }
    return nullptr;
}

/// What was seen at the join of two marked videos, from the screen read as often as it could.
struct Join {
    bool seen = false;
    /// Frames of either video never seen at the join: the first one's last frames and the
    /// second one's first.
    int lost = 0;
    /// Frame times the picture stood still at the join beyond the two frames' own: the first
    /// video's last frame seen, then the second's first, until the second moves on.
    int repeated = 0;
};

struct Sample {
    long long ns;
    int value;
};

/// The join in samples taken in time order; `frames` per video and `fps` as made.
inline Join analyse(const std::vector<Sample> &samples, int frames, int fps)
{
    Join j;
    int lastFirst = -1, firstOfSecond = -1;
    long long lastFirstSince = 0;
    for (const Sample &s : samples) {
        if (s.value < 0)
            continue;
        if (s.value < kSecond) {
            if (firstOfSecond >= 0)
                return {}; // the first video again after the second: nothing to tell
            if (s.value != lastFirst) {
                lastFirst = s.value;
                lastFirstSince = s.ns;
            }
            continue;
        }
        if (lastFirst < 0)
            return j; // the second video before the first: nothing to tell
        if (firstOfSecond < 0) {
            firstOfSecond = s.value - kSecond;
            continue;
        }
        if (s.value - kSecond == firstOfSecond)
            continue;
        // The second video moved on: from the first's last frame to here, two frames' time
        // was due.
        const double frameNs = 1e9 / fps;
        j.seen = true;
        j.lost = (frames - 1 - lastFirst) + firstOfSecond;
        j.repeated = std::max(0, int(std::lround((s.ns - lastFirstSince) / frameNs)) - 2);
        return j;
    }
    return j;
}

} // namespace marks
