#include "playback/gapless_audio.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Frames handed to the output at a time: 10 ms, small enough that a discard, a pause or a
// change of volume is heard quickly, large enough to keep the thread mostly asleep.
constexpr size_t kChunkFrames = GaplessAudio::kRate / 100;
// While nothing is queued the server's buffer still empties: look at it this often, for at
// most kIdlePolls times (a sound server holds far less than that).
constexpr std::chrono::milliseconds kIdlePoll{10};
constexpr int kIdlePolls = 200;
// How long the stream stays open once everything was heard: long enough for the user to
// pick the next file without the stream closing and opening in between, short enough that
// the sound device soon may suspend.
constexpr std::chrono::milliseconds kIdleHold{1000};

void applyGain(int16_t *samples, size_t count, float gain, bool muted)
{
    if (muted || gain <= 0.0f) {
        std::fill_n(samples, count, int16_t(0));
        return;
    }
    if (gain == 1.0f)
        return;
    for (size_t i = 0; i < count; ++i) {
        const long v = std::lround(float(samples[i]) * gain);
        samples[i] = int16_t(std::clamp(v, -32768L, 32767L));
    }
}
} // namespace

GaplessAudio::GaplessAudio(std::unique_ptr<PcmOutput> output, std::chrono::milliseconds lead,
                           StateHandler onStateChanged)
    : m_output(std::move(output)), m_lead(lead), m_onStateChanged(std::move(onStateChanged))
{
    m_thread = std::thread([this] { run(); });
}

GaplessAudio::~GaplessAudio()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    // A server that stopped answering would hold the output thread for ever.
    m_output->interrupt();
    m_changed.notify_all();
    m_thread.join();
}

size_t GaplessAudio::samplesIn(std::chrono::milliseconds span)
{
    return size_t(span.count()) * kRate / 1000 * kChannels;
}

size_t GaplessAudio::maxQueuedSamples() const
{
    return samplesIn(kMaxQueued);
}

size_t GaplessAudio::roomSamples() const
{
    return (maxQueuedSamples() - std::min(maxQueuedSamples(), m_queue.size())) &
           ~size_t(kChannels - 1);
}

void GaplessAudio::push(const int16_t *frames, size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_drained = false;
    m_idleAsked = false;
    const uint64_t discards = m_discards;
    const int16_t *at = frames;
    size_t left = count * kChannels;
    const size_t refill = samplesIn(kRefill);
    while (left > 0) {
        if (m_quit || m_state == State::Failed || m_discards != discards)
            return;
        const size_t room = roomSamples();
        if (room < left && room < refill) {
            m_pushWaits = true;
            m_changed.wait(lock);
            m_pushWaits = false;
            continue;
        }
        const size_t n = std::min(room, left);
        m_queue.insert(m_queue.end(), at, at + n);
        at += n;
        left -= n;
        m_changed.notify_all();
    }
}

void GaplessAudio::drain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t discards = m_discards;
    m_drainWaits = true;
    m_changed.wait(lock, [&] {
        return m_quit || m_state == State::Failed || m_discards != discards ||
               pendingLocked() <= m_lead;
    });
    m_drainWaits = false;
    m_drained = true;
}

void GaplessAudio::engineFlush()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_drained)
            return;
    }
    discard();
}

void GaplessAudio::discard()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
        m_outputLatency = std::chrono::microseconds(0);
        m_discarding = true;
        m_drained = false;
        ++m_discards;
    }
    m_changed.notify_all();
}

void GaplessAudio::pause()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        setOutputLatencyLocked(outputHeldLocked(), std::chrono::steady_clock::now());
        m_paused = true;
    }
    m_changed.notify_all();
}

void GaplessAudio::resume()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_latencyAt = std::chrono::steady_clock::now();
        m_paused = false;
    }
    m_changed.notify_all();
}

void GaplessAudio::setVolume(float gain, bool muted)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gain = gain;
    m_muted = muted;
}

void GaplessAudio::onEnginePause(void *self, int64_t /*pts*/)
{
    static_cast<GaplessAudio *>(self)->pause();
}

void GaplessAudio::onEngineResume(void *self, int64_t /*pts*/)
{
    static_cast<GaplessAudio *>(self)->resume();
}

void GaplessAudio::onEngineVolume(void *self, float volume, bool muted)
{
    static_cast<GaplessAudio *>(self)->setVolume(volume * volume * volume, muted);
}

void GaplessAudio::idle()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_idleAsked = true;
        if (m_paused)
            m_latencyAt = std::chrono::steady_clock::now();
        m_paused = false;
    }
    m_changed.notify_all();
}

void GaplessAudio::reconnect()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state != State::Failed)
            return;
        m_state = State::Connecting;
    }
    m_changed.notify_all();
}

GaplessAudio::State GaplessAudio::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

bool GaplessAudio::healthy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state == State::Ready || (m_state == State::Connecting && !m_everFailed);
}

std::chrono::microseconds GaplessAudio::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return pendingLocked();
}

std::chrono::microseconds GaplessAudio::pendingLocked() const
{
    const auto queuedFrames = static_cast<int64_t>(m_queue.size() / kChannels);
    return std::chrono::microseconds(queuedFrames * 1000000 / kRate) + outputHeldLocked();
}

// The latency is read after each write, and the writer writes in bursts a server request
// (40 ms) apart: read as it was, the end of what is queued would seem up to that much later
// than it is heard.
std::chrono::microseconds GaplessAudio::outputHeldLocked() const
{
    if (m_paused || m_outputLatency.count() <= 0)
        return m_outputLatency;
    const auto played = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - m_latencyAt);
    return std::max(m_outputLatency - played, std::chrono::microseconds(0));
}

void GaplessAudio::setOutputLatencyLocked(std::chrono::microseconds latency,
                                          std::chrono::steady_clock::time_point readAt)
{
    m_outputLatency = latency;
    m_latencyAt = readAt;
}

void GaplessAudio::report(State state, std::unique_lock<std::mutex> &lock)
{
    if (!m_onStateChanged)
        return;
    lock.unlock();
    m_onStateChanged(state);
    lock.lock();
}

void GaplessAudio::fail(std::unique_lock<std::mutex> &lock)
{
    m_state = State::Failed;
    m_everFailed = true;
    m_queue.clear();
    m_outputLatency = std::chrono::microseconds(0);
    m_discarding = false;
    const bool wasOpen = m_open;
    m_open = false;
    m_changed.notify_all(); // releases a drain and a waiting push
    if (wasOpen) {
        lock.unlock();
        m_output->close();
        lock.lock();
    }
    if (!m_quit)
        report(State::Failed, lock);
}

bool GaplessAudio::connect(std::unique_lock<std::mutex> &lock)
{
    lock.unlock();
    const bool ok = m_output->open();
    lock.lock();
    if (!ok) {
        fail(lock);
        return false;
    }
    m_open = true;
    if (m_state != State::Ready) {
        m_state = State::Ready;
        m_changed.notify_all();
        report(State::Ready, lock);
    }
    return true;
}

void GaplessAudio::run()
{
    std::vector<int16_t> chunk(kChunkFrames * kChannels);
    bool outputPaused = false; // what the output was last told
    bool playedOut = true;     // playOut() was called since the last write
    int idlePolls = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (m_state == State::Failed) {
            m_changed.wait(lock);
            continue;
        }
        // Connect when asked to, and open the stream again when there is something to play.
        if (!m_open && (m_state == State::Connecting || (!m_queue.empty() && !m_paused))) {
            outputPaused = false;
            playedOut = true;
            connect(lock);
            continue;
        }
        if (m_discarding) {
            m_discarding = false;
            if (m_open) {
                lock.unlock();
                m_output->discard();
                lock.lock();
            }
            continue;
        }
        if (m_open && outputPaused != m_paused) {
            outputPaused = m_paused;
            lock.unlock();
            m_output->setPaused(outputPaused);
            lock.lock();
            continue;
        }
        if (!m_open || m_paused) {
            m_changed.wait(lock);
            continue;
        }
        if (!m_queue.empty()) {
            const uint64_t discards = m_discards;
            lock.unlock();
            const size_t room = m_output->waitWritable();
            lock.lock();
            if (m_quit)
                break;
            if (room == 0) {
                fail(lock);
                continue;
            }
            if (m_discards != discards || m_discarding || m_paused || m_queue.empty())
                continue;
            const size_t frames = std::min({room, kChunkFrames, m_queue.size() / kChannels});
            std::copy_n(m_queue.begin(), frames * kChannels, chunk.begin());
            m_queue.erase(m_queue.begin(),
                          m_queue.begin() + static_cast<ptrdiff_t>(frames * kChannels));
            // The volume of now, not of when the engine decoded these samples.
            applyGain(chunk.data(), frames * kChannels, m_gain, m_muted);
            lock.unlock();
            const bool ok = m_output->write(chunk.data(), frames);
            const std::chrono::microseconds latency =
                ok ? m_output->latency() : std::chrono::microseconds(0);
            const auto readAt = std::chrono::steady_clock::now();
            lock.lock();
            if (!ok) {
                fail(lock);
                continue;
            }
            // A discard that came during the write has already set the latency to nothing.
            if (m_discards == discards)
                setOutputLatencyLocked(latency, readAt);
            playedOut = false;
            idlePolls = 0;
            // Only a push or a drain waits for what a write changes; a push once it can go on.
            if (m_drainWaits || (m_pushWaits && roomSamples() >= samplesIn(kRefill)))
                m_changed.notify_all();
            continue;
        }
        // Nothing queued: the server plays on what it holds, to the end.
        if (!playedOut) {
            playedOut = true;
            lock.unlock();
            m_output->playOut();
            lock.lock();
            continue;
        }
        if (m_outputLatency.count() > 0 && idlePolls < kIdlePolls) {
            ++idlePolls;
            m_changed.wait_for(lock, kIdlePoll);
            if (!m_queue.empty() || m_discarding || m_paused || m_quit)
                continue;
            const uint64_t discards = m_discards;
            lock.unlock();
            const std::chrono::microseconds latency = m_output->latency();
            const auto readAt = std::chrono::steady_clock::now();
            lock.lock();
            if (m_discards == discards && m_queue.empty())
                setOutputLatencyLocked(latency, readAt);
            m_changed.notify_all();
            continue;
        }
        // Heard to the end. Close the stream after a while, at once when asked to.
        m_outputLatency = std::chrono::microseconds(0);
        m_changed.notify_all();
        if (!m_idleAsked) {
            const bool woken = m_changed.wait_for(lock, kIdleHold, [this] {
                return m_quit || m_discarding || m_paused || m_idleAsked || !m_queue.empty() ||
                       m_state != State::Ready;
            });
            if (woken)
                continue;
        }
        m_idleAsked = false;
        m_open = false;
        lock.unlock();
        m_output->close();
        lock.lock();
    }
    if (m_open) {
        m_open = false;
        lock.unlock();
        m_output->close();
    }
}
