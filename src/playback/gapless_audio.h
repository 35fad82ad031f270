#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

/// Where one continuous stream of 16-bit stereo samples goes: a sound server, or a recorder
/// in tests. Called from one thread only (GaplessAudio's output thread).
class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    /// Plays `count` frames after those written before. Blocks while the server's buffer is
    /// full, which paces the caller. False when the server is gone.
    virtual bool write(const int16_t *frames, size_t count) = 0;
    /// Drops what was written and has not been heard yet.
    virtual void discard() = 0;
    /// How long until the last frame written so far is heard.
    virtual std::chrono::microseconds latency() = 0;
};

/// Plays what the engine decodes as one stream that runs on from one file into the next, so
/// that no gap opens between them and no file's end is cut short.
///
/// The engine hands decoded samples over ahead of time (push). When it has decoded a file
/// to its end it calls drain, which holds it (and with it the engine's end-of-file report)
/// until no more than `lead` of the file is left to be heard: time enough for the next file
/// to start and queue its first samples right behind the last ones.
class GaplessAudio {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    GaplessAudio(std::unique_ptr<PcmOutput> output, std::chrono::milliseconds lead);
    ~GaplessAudio();
    GaplessAudio(const GaplessAudio &) = delete;
    GaplessAudio &operator=(const GaplessAudio &) = delete;

    /// Queues `count` interleaved stereo frames (engine thread).
    void push(const int16_t *frames, size_t count);
    /// The file has been decoded to its end: returns once at most `lead` of it is left to be
    /// heard, or at once after discard() or when the output has failed (engine thread).
    void drain();
    /// The engine's flush. The engine also flushes when it closes a file it has drained;
    /// that one is ignored, or the end that drain kept would be lost. Any other flush (a
    /// seek, a stop in the middle) drops what is queued, as discard() does.
    void engineFlush();
    /// Drops everything not heard yet, here and on the server, and releases a drain.
    void discard();
    /// How long until everything queued so far has been heard.
    std::chrono::microseconds pending() const;
    /// False once the output has failed; nothing is played after that.
    bool healthy() const;

private:
    void run();
    std::chrono::microseconds pendingLocked() const;

    const std::unique_ptr<PcmOutput> m_output;
    const std::chrono::microseconds m_lead;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<int16_t> m_queue; // interleaved samples
    std::chrono::microseconds m_outputLatency{0};
    bool m_drained = false;    // drain returned and nothing was pushed since
    bool m_discarding = false; // discard() asked the output thread to drop the server's part
    uint64_t m_discards = 0;   // counts discard() calls
    bool m_failed = false;
    bool m_quit = false;
    std::thread m_thread;
};
