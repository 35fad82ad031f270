#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/// Where one continuous stream of 16-bit stereo samples goes: a sound server, or a recorder
/// in tests. Every member but interrupt() is called from one thread only (GaplessAudio's
/// output thread), so none of them may ever hold up the UI thread.
class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    /// Connects and opens the stream. Waits at most for the output's own time limit (a
    /// stopped server never answers), less once interrupt() is called. False when no sound
    /// server answered.
    virtual bool open() = 0;
    /// Closes the stream and lets go of the server, so that the sound device may suspend
    /// and the desktop's mixer no longer lists us. Never waits for the server.
    virtual void close() = 0;
    /// Waits until the server has room, then tells how many frames fit now. 0 when the
    /// server is gone, has not asked for sound for too long (stopped), or after interrupt().
    virtual size_t waitWritable() = 0;
    /// Plays `count` frames after those written before; they fit (waitWritable said so).
    /// False when the server is gone.
    virtual bool write(const int16_t *frames, size_t count) = 0;
    /// Starts playing what was written, even if it is less than the server waits for before
    /// it starts on its own: the end of the last file must be heard too.
    virtual void playOut() = 0;
    /// Drops what was written and has not been heard yet.
    virtual void discard() = 0;
    /// Holds (corks) the stream where it is, keeping what it holds, or lets it go on.
    virtual void setPaused(bool paused) = 0;
    /// How long until the last frame written so far is heard.
    virtual std::chrono::microseconds latency() = 0;
    /// Any thread, at any time: from now on open() and waitWritable() return at once, so
    /// that the output thread can end.
    virtual void interrupt() = 0;
};

/// Plays what the engine decodes as one stream that runs on from one file into the next, so
/// that no gap opens between them and no file's end is cut short.
///
/// The engine hands decoded samples over ahead of time (push). When it has decoded a file
/// to its end it calls drain, which holds it (and with it the engine's end-of-file report)
/// until no more than `lead` of the file is left to be heard: time enough for the next file
/// to start and queue its first samples right behind the last ones.
///
/// Everything that can wait on the sound server (connecting, writing) happens on the
/// output thread; no member waits on it, and the destructor returns promptly even when
/// the server has stopped answering.
class GaplessAudio {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    /// At most this much is queued: far more than a file's end needs to join on, and a
    /// stalled server must not grow the queue without end (the engine's push then waits).
    static constexpr std::chrono::milliseconds kMaxQueued{3000};
    /// A push that found the queue full goes on once this much has room again: the engine's
    /// decoder wakes a few times a second, not for every chunk that leaves the queue.
    static constexpr std::chrono::milliseconds kRefill{250};

    enum class State {
        Connecting, ///< opening the stream for the first time, or again after reconnect()
        Ready,      ///< the server answered; files can be played through us
        Failed,     ///< the server is gone or stopped answering; nothing is played
    };
    /// Called on the output thread when the state becomes Ready or Failed. It must not wait
    /// for the UI thread; post to it instead.
    using StateHandler = std::function<void(State)>;

    /// Starts the output thread, which connects at once. Does not wait for the server.
    GaplessAudio(std::unique_ptr<PcmOutput> output, std::chrono::milliseconds lead,
                 StateHandler onStateChanged = nullptr);
    ~GaplessAudio();
    GaplessAudio(const GaplessAudio &) = delete;
    GaplessAudio &operator=(const GaplessAudio &) = delete;

    // The engine's audio callbacks (the engine's decoder thread).

    /// Queues `count` interleaved stereo frames. Waits while the queue is full; a discard,
    /// a failure or the end of GaplessAudio releases it at once (the rest is dropped).
    void push(const int16_t *frames, size_t count);
    /// The file has been decoded to its end: returns once at most `lead` of it is left to be
    /// heard, or at once after discard() or when the output has failed.
    void drain();
    /// The engine's flush. The engine also flushes when it closes a file it has drained;
    /// that one is ignored, or the end that drain kept would be lost. Any other flush (a
    /// seek, a stop in the middle) drops what is queued, as discard() does.
    void engineFlush();
    /// The engine's pause and resume: the stream holds where it is, keeping what is queued.
    void pause();
    void resume();
    /// The engine's volume (1 is as decoded), heard within one chunk and the server's short
    /// buffer, because it is applied as samples leave the queue.
    void setVolume(float gain, bool muted);

    /// The same, shaped as the engine's callbacks (libvlc_audio_pause_cb, ..._resume_cb,
    /// libvlc_audio_set_volume_cb) with `self` the GaplessAudio. The engine's volume is
    /// mapped as its own software volume maps it (cubed), so that a level sounds the same
    /// through us as through the engine's output.
    static void onEnginePause(void *self, int64_t pts);
    static void onEngineResume(void *self, int64_t pts);
    static void onEngineVolume(void *self, float volume, bool muted);

    // The adapter (UI thread); none of them waits on the server.

    /// Drops everything not heard yet, here and on the server, and releases a drain and a
    /// waiting push.
    void discard();
    /// Nothing more is coming for now: once what is queued has been heard the stream is
    /// closed, unless something is pushed first. Ends a pause. (The stream also closes on
    /// its own after running dry for a while.)
    void idle();
    /// After a failure, connects again on the output thread (state Connecting, then Ready or
    /// Failed). Does nothing in any other state.
    void reconnect();
    State state() const;
    /// Files may be played through us: Ready, or still making the first connection (what is
    /// pushed waits in the queue; should the connection fail, the handler hears of it). Not
    /// while connecting again after a failure: the server was gone a moment ago.
    bool healthy() const;
    /// How long until everything queued so far has been heard.
    std::chrono::microseconds pending() const;

private:
    void run();
    bool connect(std::unique_lock<std::mutex> &lock);
    void fail(std::unique_lock<std::mutex> &lock);
    void report(State state, std::unique_lock<std::mutex> &lock);
    std::chrono::microseconds pendingLocked() const;
    // What the output still holds, as last read less what the server has played since.
    std::chrono::microseconds outputHeldLocked() const;
    void setOutputLatencyLocked(std::chrono::microseconds latency,
                                std::chrono::steady_clock::time_point readAt);
    static size_t samplesIn(std::chrono::milliseconds span);
    size_t maxQueuedSamples() const;
    size_t roomSamples() const;

    const std::unique_ptr<PcmOutput> m_output;
    const std::chrono::microseconds m_lead;
    const StateHandler m_onStateChanged;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<int16_t> m_queue; // interleaved samples
    std::chrono::microseconds m_outputLatency{0};
    // When m_outputLatency was read: the server has played on since, unless paused.
    std::chrono::steady_clock::time_point m_latencyAt;
    State m_state = State::Connecting;
    bool m_everFailed = false;
    bool m_open = false;       // the output's stream is open (output thread's view)
    bool m_drained = false;    // drain returned and nothing was pushed since
    bool m_pushWaits = false;  // a push waits for room
    bool m_drainWaits = false; // a drain waits for the file's end to come near
    bool m_discarding = false; // discard() asked the output thread to drop the server's part
    uint64_t m_discards = 0;   // counts discard() calls
    bool m_paused = false;
    bool m_idleAsked = false;
    float m_gain = 1.0f;
    bool m_muted = false;
    bool m_quit = false;
    std::thread m_thread;
};
