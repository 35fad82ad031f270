#include "playback/pulse/pulse_pcm_output.h"

#include <algorithm>

#include "playback/pulse/pulse_library.h"

namespace {
// Reached only once connectContext has found the library.
const PulseLibrary &pulse()
{
    return *pulseLibrary();
}

// The stream's whole latency, server and device together, and how much the server asks for
// at a time. Each request wakes the sound library's thread: 40 ms pieces (25 a second, as
// the engine's own output asks) wake it a quarter as often as the 10 ms pieces of a short
// buffer, and the buffer must hold three of them or the server asks in fits and starts. A
// stop or a seek empties it at once and a pause holds it, so only a change of volume waits
// for it.
constexpr pa_usec_t kServerBufferUsec = 120 * 1000;
constexpr pa_usec_t kRequestUsec = 40 * 1000;
// Our own ring before the server: the library's thread answers each request from it, and
// our writer wakes once half of it has gone. It must hold more than one request.
constexpr size_t kRingFrames = GaplessAudio::kRate * 60 / 1000;
constexpr size_t kWakeRoom = kRingFrames / 2;
// A fresh timing report from the server at most this often; in between the library
// interpolates the stream's clock.
constexpr pa_usec_t kTimingRefreshUsec = 100 * 1000;
constexpr size_t kFrameBytes = GaplessAudio::kChannels * sizeof(int16_t);

const pa_sample_spec kSpec{PA_SAMPLE_S16NE, GaplessAudio::kRate, GaplessAudio::kChannels};

// Every state change and every request for more wakes whoever waits on the loop.
void wakeOnContext(pa_context *, void *loop)
{
    pulse().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}
void wakeOnStream(pa_stream *, void *loop)
{
    pulse().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}
void wakeOnTime(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *loop)
{
    pulse().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

void forget(pa_operation *operation)
{
    if (operation)
        pulse().pa_operation_unref(operation);
}

pa_usec_t usec(std::chrono::milliseconds ms)
{
    return pa_usec_t(ms.count()) * 1000;
}
} // namespace

void PulsePcmOutput::timingArrived(pa_stream *, int, void *self)
{
    auto *output = static_cast<PulsePcmOutput *>(self);
    output->m_timingAsked = false;
}

// The library's thread: the server asks for more. Hands it what the ring holds, and wakes
// the writer once the ring is half empty.
void PulsePcmOutput::serverAsks(pa_stream *, size_t, void *self)
{
    auto *output = static_cast<PulsePcmOutput *>(self);
    output->pump();
    if (output->ringRoom() >= kWakeRoom)
        pulse().pa_threaded_mainloop_signal(output->m_loop, 0);
}

// With the loop locked: as much of the ring as the server has asked for goes to it.
void PulsePcmOutput::pump()
{
    while (m_ringCount > 0 && streamGood()) {
        const size_t writable = pulse().pa_stream_writable_size(m_stream);
        if (writable == static_cast<size_t>(-1) || writable < kFrameBytes)
            break;
        const size_t frames =
            std::min({writable / kFrameBytes, m_ringCount, kRingFrames - m_ringStart});
        if (pulse().pa_stream_write(m_stream, m_ring.data() + m_ringStart * GaplessAudio::kChannels,
                                    frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) != 0)
            break;
        m_ringStart = (m_ringStart + frames) % kRingFrames;
        m_ringCount -= frames;
    }
    if (m_ringCount == 0 && m_playOutAsked && streamGood()) {
        m_playOutAsked = false;
        // A drain also starts a stream still waiting to fill its buffer, and answers once
        // the server has played all of it.
        forgetDrain();
        m_drain = pulse().pa_stream_drain(m_stream, &PulsePcmOutput::playedOut, this);
    }
}

void PulsePcmOutput::playedOut(pa_stream *, int, void *self)
{
    auto *output = static_cast<PulsePcmOutput *>(self);
    if (output->m_drain) {
        pulse().pa_operation_unref(output->m_drain);
        output->m_drain = nullptr;
    }
    pulse().pa_threaded_mainloop_signal(output->m_loop, 0);
}

// With the loop locked: a drain asked for no longer matters (a discard, a close).
void PulsePcmOutput::forgetDrain()
{
    if (m_drain) {
        pulse().pa_operation_cancel(m_drain);
        pulse().pa_operation_unref(m_drain);
        m_drain = nullptr;
    }
}

size_t PulsePcmOutput::ringRoom() const
{
    return kRingFrames - m_ringCount;
}

PulsePcmOutput::~PulsePcmOutput()
{
    close();
}

PulsePcmOutput::Connected PulsePcmOutput::connectContext(std::chrono::milliseconds timeout)
{
    if (!pulseLibrary())
        return Connected::Refused;
    pa_threaded_mainloop *loop = pulse().pa_threaded_mainloop_new();
    if (!loop)
        return Connected::Refused;
    {
        std::lock_guard<std::mutex> guard(m_loopMutex);
        m_loop = loop;
    }
    if (pulse().pa_threaded_mainloop_start(loop) < 0)
        return Connected::Refused;
    pulse().pa_threaded_mainloop_lock(loop);
    m_context = pulse().pa_context_new(pulse().pa_threaded_mainloop_get_api(loop), "Korvel");
    if (!m_context) {
        pulse().pa_threaded_mainloop_unlock(loop);
        return Connected::Refused;
    }
    pulse().pa_context_set_state_callback(m_context, &wakeOnContext, loop);
    m_timer = pulse().pa_context_rttime_new(m_context, pulse().pa_rtclock_now() + usec(timeout),
                                            &wakeOnTime, loop);
    // No spawning of a server of our own: a desktop starts its own, and a test has its own.
    if (pulse().pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        pulse().pa_threaded_mainloop_unlock(loop);
        return Connected::Refused;
    }
    const bool settled = waitFor(
        [this] {
            const pa_context_state_t state = pulse().pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        timeout);
    const pa_context_state_t state = pulse().pa_context_get_state(m_context);
    pulse().pa_threaded_mainloop_unlock(loop);
    if (state == PA_CONTEXT_READY)
        return Connected::Yes;
    return settled ? Connected::Refused : Connected::TimedOut;
}

bool PulsePcmOutput::open()
{
    close();
    if (m_interrupted || connectContext(kConnectTimeout) != Connected::Yes) {
        close();
        return false;
    }
    pulse().pa_threaded_mainloop_lock(m_loop);
    m_stream = pulse().pa_stream_new(m_context, "再生", &kSpec, nullptr);
    m_timingAsked = false;
    m_timingAskedAt = 0;
    m_ring.assign(kRingFrames * GaplessAudio::kChannels, 0);
    m_ringStart = 0;
    m_ringCount = 0;
    m_refilling = false;
    m_playOutAsked = false;
    bool ok = m_stream != nullptr;
    if (ok) {
        pulse().pa_stream_set_state_callback(m_stream, &wakeOnStream, m_loop);
        pulse().pa_stream_set_write_callback(m_stream, &PulsePcmOutput::serverAsks, this);
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(pulse().pa_usec_to_bytes(kServerBufferUsec, &kSpec));
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(pulse().pa_usec_to_bytes(kRequestUsec, &kSpec));
        attr.fragsize = static_cast<uint32_t>(-1);
        // The latency asked for is the whole way to the ear, device included.
        const auto flags = pa_stream_flags_t(
            PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        ok = pulse().pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr,
                                                nullptr) == 0 &&
             waitFor([this] { return pulse().pa_stream_get_state(m_stream) != PA_STREAM_CREATING; },
                     kConnectTimeout) &&
             streamGood();
    }
    pulse().pa_threaded_mainloop_unlock(m_loop);
    if (!ok)
        close();
    return ok;
}

void PulsePcmOutput::close()
{
    pa_threaded_mainloop *loop;
    {
        std::lock_guard<std::mutex> guard(m_loopMutex);
        loop = m_loop;
    }
    if (!loop)
        return;
    // Nothing here waits for the server: disconnecting only sends and closes the socket.
    pulse().pa_threaded_mainloop_lock(loop);
    forgetDrain();
    if (m_stream) {
        pulse().pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pulse().pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pulse().pa_stream_disconnect(m_stream);
        pulse().pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_timer) {
        pulse().pa_threaded_mainloop_get_api(loop)->time_free(m_timer);
        m_timer = nullptr;
    }
    if (m_context) {
        pulse().pa_context_set_state_callback(m_context, nullptr, nullptr);
        pulse().pa_context_disconnect(m_context);
        pulse().pa_context_unref(m_context);
        m_context = nullptr;
    }
    pulse().pa_threaded_mainloop_unlock(loop);
    pulse().pa_threaded_mainloop_stop(loop);
    {
        std::lock_guard<std::mutex> guard(m_loopMutex);
        m_loop = nullptr;
    }
    pulse().pa_threaded_mainloop_free(loop);
}

// With the loop locked. True once `done`; false at the time limit or after interrupt().
bool PulsePcmOutput::waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const pa_usec_t deadline = pulse().pa_rtclock_now() + usec(timeout);
    if (m_timer)
        pulse().pa_context_rttime_restart(m_context, m_timer, deadline);
    for (;;) {
        if (done())
            return true;
        if (m_interrupted || pulse().pa_rtclock_now() >= deadline)
            return false;
        pulse().pa_threaded_mainloop_wait(m_loop);
    }
}

bool PulsePcmOutput::streamGood() const
{
    return m_context && m_stream && pulse().pa_context_get_state(m_context) == PA_CONTEXT_READY &&
           pulse().pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

// Once woken, the writer fills the ring up; then it sleeps until half of it has gone to the
// server. A server that stops asking leaves the ring full, and the wait ends at its limit.
size_t PulsePcmOutput::waitWritable()
{
    if (!m_loop || !m_stream)
        return 0;
    pulse().pa_threaded_mainloop_lock(m_loop);
    if (m_refilling && ringRoom() == 0)
        m_refilling = false;
    const size_t wanted = m_refilling ? 1 : kWakeRoom;
    const bool room = waitFor([&] { return !streamGood() || ringRoom() >= wanted; }, kStallTimeout);
    const bool good = room && streamGood();
    m_refilling = good;
    const size_t frames = good ? ringRoom() : 0;
    pulse().pa_threaded_mainloop_unlock(m_loop);
    return frames;
}

bool PulsePcmOutput::write(const int16_t *frames, size_t count)
{
    if (!m_loop || !m_stream)
        return false;
    pulse().pa_threaded_mainloop_lock(m_loop);
    const bool ok = streamGood() && count <= ringRoom();
    if (ok) {
        for (size_t done = 0; done < count;) {
            const size_t end = (m_ringStart + m_ringCount) % kRingFrames;
            const size_t n = std::min(count - done, kRingFrames - end);
            std::copy_n(frames + done * GaplessAudio::kChannels, n * GaplessAudio::kChannels,
                        m_ring.begin() + static_cast<ptrdiff_t>(end * GaplessAudio::kChannels));
            m_ringCount += n;
            done += n;
        }
        // What the server asked for and has not had yet goes at once: the stream's start,
        // and after the writer ran late.
        pump();
    }
    pulse().pa_threaded_mainloop_unlock(m_loop);
    return ok;
}

void PulsePcmOutput::playOut()
{
    if (!m_loop || !m_stream)
        return;
    pulse().pa_threaded_mainloop_lock(m_loop);
    m_playOutAsked = true;
    pump();
    pulse().pa_threaded_mainloop_unlock(m_loop);
}

void PulsePcmOutput::discard()
{
    if (!m_loop || !m_stream)
        return;
    pulse().pa_threaded_mainloop_lock(m_loop);
    m_ringCount = 0;
    m_playOutAsked = false;
    forgetDrain();
    if (streamGood())
        forget(pulse().pa_stream_flush(m_stream, nullptr, nullptr));
    pulse().pa_threaded_mainloop_unlock(m_loop);
}

void PulsePcmOutput::setPaused(bool paused)
{
    if (!m_loop || !m_stream)
        return;
    pulse().pa_threaded_mainloop_lock(m_loop);
    if (streamGood())
        forget(pulse().pa_stream_cork(m_stream, paused ? 1 : 0, nullptr, nullptr));
    pulse().pa_threaded_mainloop_unlock(m_loop);
}

std::chrono::microseconds PulsePcmOutput::latency()
{
    if (!m_loop || !m_stream)
        return std::chrono::microseconds(0);
    pulse().pa_threaded_mainloop_lock(m_loop);
    pa_usec_t value = 0;
    int negative = 0;
    // The server's own timing updates come up to a second and a half apart, and between them
    // the estimate stands still while the stream starts: ask for a fresh one, one at a time.
    const pa_usec_t now = pulse().pa_rtclock_now();
    if (streamGood() && !m_timingAsked && now - m_timingAskedAt >= kTimingRefreshUsec) {
        if (pa_operation *op =
                pulse().pa_stream_update_timing_info(m_stream, &timingArrived, this)) {
            m_timingAsked = true;
            m_timingAskedAt = now;
            pulse().pa_operation_unref(op);
        }
    }
    if (!streamGood())
        value = 0;
    else if (pulse().pa_stream_get_latency(m_stream, &value, &negative) != 0)
        value = kServerBufferUsec; // no timing from the server yet: about a full buffer
    else if (negative)
        value = 0;
    if (streamGood())
        value += pulse().pa_bytes_to_usec(m_ringCount * kFrameBytes, &kSpec);
    if (streamGood() && (m_drain || m_playOutAsked))
        value = std::max<pa_usec_t>(value, 1000);
    pulse().pa_threaded_mainloop_unlock(m_loop);
    return std::chrono::microseconds(static_cast<int64_t>(value));
}

void PulsePcmOutput::interrupt()
{
    m_interrupted = true;
    std::lock_guard<std::mutex> guard(m_loopMutex);
    if (m_loop) {
        pulse().pa_threaded_mainloop_lock(m_loop);
        pulse().pa_threaded_mainloop_signal(m_loop, 0);
        pulse().pa_threaded_mainloop_unlock(m_loop);
    }
}

PulsePcmOutput::Server PulsePcmOutput::probe(std::chrono::milliseconds timeout)
{
    PulsePcmOutput link;
    switch (link.connectContext(timeout)) {
    case Connected::Yes:
        return Server::Answers;
    case Connected::Refused:
        return Server::Absent;
    case Connected::TimedOut:
        break;
    }
    return Server::NotAnswering;
}
