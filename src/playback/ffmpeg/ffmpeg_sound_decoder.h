#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include <QByteArray>

#include "playback/gapless_audio.h"

/// Decodes one sound-only file with FFmpeg's libraries straight into our stream, on a thread
/// of its own, trimming what the file says is padding (Opus pre-skip, the last Ogg page's
/// end, MP4's edit list, LAME's delay and padding): two parts of one sound join sample for
/// sample. Opening and probing the file happen on that thread too, never on the caller's.
///
/// It carries out and reports; the player behind the engine decides. Reports come on the
/// decoder thread: the receiver must only post them on.
class FfmpegSoundDecoder {
public:
    struct Reports {
        /// The file was opened: its sound stream, its length (ms, 0 when unknown) and
        /// whether a seek can reach into it.
        std::function<void(qint64 lengthMs, bool seekable)> opened;
        /// The file holds a picture besides its sound (not a cover): it is no sound-only file.
        std::function<void()> pictureFound;
        /// Decoded to its end and queued up to the stream's lead: the next file may start.
        std::function<void()> ended;
        /// The file could not be opened or decoded.
        std::function<void()> failed;
    };

    /// Starts decoding `path` (the local path's bytes) from startAtMs into stream.
    FfmpegSoundDecoder(GaplessAudio &stream, const QByteArray &path, qint64 startAtMs,
                       Reports reports);
    /// Stops the thread. Unless it has ended, what it queued in the stream is dropped (it may
    /// wait there); the end of a file that ended plays on.
    ~FfmpegSoundDecoder();
    FfmpegSoundDecoder(const FfmpegSoundDecoder &) = delete;
    FfmpegSoundDecoder &operator=(const FfmpegSoundDecoder &) = delete;

    /// Goes to timeMs; what the stream holds of the old place is dropped.
    void seek(qint64 timeMs);
    /// Where the sound now heard is in the file (ms): what was handed to the stream less what
    /// it has not played yet.
    qint64 heardMs() const;
    qint64 lengthMs() const { return m_lengthMs.load(); }
    bool seekable() const { return m_seekable.load(); }
    /// Frames handed to the stream so far.
    quint64 frames() const { return m_frames.load(); }

private:
    enum class Outcome { Ended, Failed, Stopped, Picture };
    void run();
    Outcome decode();
    static int interrupted(void *self);

    GaplessAudio &m_stream;
    const QByteArray m_path;
    const Reports m_reports;

    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_finished{false};
    std::atomic<qint64> m_lengthMs{0};
    std::atomic<bool> m_seekable{false};
    std::atomic<quint64> m_frames{0};

    mutable std::mutex m_mutex;
    qint64 m_seekTo;               // where to go next; -1 when no seek waits
    qint64 m_baseMs = 0;           // where the frames since the last seek started
    std::uint64_t m_sinceBase = 0; // frames handed over since then
    std::thread m_thread;
};
