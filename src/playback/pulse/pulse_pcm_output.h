#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "playback/gapless_audio.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;
struct pa_operation;

/// The desktop's sound server (PulseAudio, or PipeWire speaking its protocol) as the output
/// of GaplessAudio: one playback stream while sound-only files play, closed in between.
///
/// Built on the asynchronous client API, so that every wait has a time limit and can be cut
/// short: a stopped server (one that accepts the connection and then never answers) costs
/// at most kConnectTimeout to open or kStallTimeout to notice during play, never a hang.
///
/// What is written waits in a short ring of our own, which the client library's thread hands
/// to the server as the server asks for it: the writing thread wakes once the ring is half
/// empty, not at every one of the server's requests.
class PulsePcmOutput : public PcmOutput {
public:
    /// A server answers a connection within milliseconds; one that has not after this long
    /// is taken as stopped.
    static constexpr std::chrono::milliseconds kConnectTimeout{2000};
    /// While a stream plays the server asks for more every few milliseconds; silence this
    /// long means it stopped.
    static constexpr std::chrono::milliseconds kStallTimeout{2000};

    /// Connects nothing yet: open() does, on the output thread.
    PulsePcmOutput() = default;
    /// The same, for callers written when connecting happened here; never null.
    static std::unique_ptr<PulsePcmOutput> connect() { return std::make_unique<PulsePcmOutput>(); }
    ~PulsePcmOutput() override;
    PulsePcmOutput(const PulsePcmOutput &) = delete;
    PulsePcmOutput &operator=(const PulsePcmOutput &) = delete;

    bool open() override;
    void close() override;
    size_t waitWritable() override;
    bool write(const int16_t *frames, size_t count) override;
    void playOut() override;
    void discard() override;
    void setPaused(bool paused) override;
    std::chrono::microseconds latency() override;
    void interrupt() override;

    enum class Server {
        Answers,     ///< a sound server is running and answered
        Absent,      ///< none to connect to (refused at once)
        NotAnswering ///< one took the connection but did not answer in time (stopped)
    };
    /// Connects to the sound server and lets go again, waiting at most `timeout`.
    static Server probe(std::chrono::milliseconds timeout);

private:
    enum class Connected { Yes, Refused, TimedOut };
    Connected connectContext(std::chrono::milliseconds timeout);
    bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout);
    bool streamGood() const;
    size_t ringRoom() const;
    void pump();
    static void timingArrived(pa_stream *stream, int success, void *self);
    static void serverAsks(pa_stream *stream, size_t bytes, void *self);
    static void playedOut(pa_stream *stream, int success, void *self);
    void forgetDrain();

    std::mutex m_loopMutex; // guards m_loop itself, for interrupt() from other threads
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    pa_time_event *m_timer = nullptr; // wakes a wait at its time limit
    bool m_timingAsked = false;       // a timing update is on its way (loop's lock)
    uint64_t m_timingAskedAt = 0;     // when the last one was asked for (loop's lock)
    // Written frames the server has not asked for yet (loop's lock).
    std::vector<int16_t> m_ring;
    size_t m_ringStart = 0;      // in frames
    size_t m_ringCount = 0;      // in frames
    bool m_refilling = false;    // the writer was woken and fills the ring up again
    bool m_playOutAsked = false; // start the stream once the ring has reached the server
    // The server's word that it has played what it was given, asked for at a play-out
    // (loop's lock). Until it comes the stream is not heard to the end, whatever the
    // interpolated clock says: before the stream has started it runs ahead of the server.
    pa_operation *m_drain = nullptr;
    std::atomic<bool> m_interrupted{false};
};
