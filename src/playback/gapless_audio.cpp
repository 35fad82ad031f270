#include "playback/gapless_audio.h"

#include <algorithm>
#include <vector>

namespace {
// Frames handed to the output at a time: 10 ms, small enough that a discard or a drain is
// noticed quickly, large enough to keep the thread mostly asleep in write().
constexpr size_t kChunkFrames = GaplessAudio::kRate / 100;
// While nothing is queued the server's buffer still empties: look at it this often, for at
// most kIdlePolls times (a sound server holds far less than that).
constexpr std::chrono::milliseconds kIdlePoll{10};
constexpr int kIdlePolls = 200;
} // namespace

GaplessAudio::GaplessAudio(std::unique_ptr<PcmOutput> output, std::chrono::milliseconds lead)
    : m_output(std::move(output)), m_lead(lead)
{
    m_thread = std::thread([this] { run(); });
}

GaplessAudio::~GaplessAudio()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void GaplessAudio::push(const int16_t *frames, size_t count)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_drained = false;
        if (m_failed)
            return;
        m_queue.insert(m_queue.end(), frames, frames + count * kChannels);
    }
    m_changed.notify_all();
}

void GaplessAudio::drain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t discards = m_discards;
    m_changed.wait(lock, [&] {
        return m_quit || m_failed || m_discards != discards || pendingLocked() <= m_lead;
    });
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

std::chrono::microseconds GaplessAudio::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return pendingLocked();
}

bool GaplessAudio::healthy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_failed;
}

std::chrono::microseconds GaplessAudio::pendingLocked() const
{
    const auto queuedFrames = static_cast<int64_t>(m_queue.size() / kChannels);
    return std::chrono::microseconds(queuedFrames * 1000000 / kRate) + m_outputLatency;
}

void GaplessAudio::run()
{
    std::vector<int16_t> chunk(kChunkFrames * kChannels);
    int idlePolls = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (m_discarding) {
            m_discarding = false;
            lock.unlock();
            m_output->discard();
            lock.lock();
            continue;
        }
        size_t frames = 0;
        if (!m_failed) {
            frames = std::min(kChunkFrames, m_queue.size() / kChannels);
            std::copy_n(m_queue.begin(), frames * kChannels, chunk.begin());
            m_queue.erase(m_queue.begin(),
                          m_queue.begin() + static_cast<ptrdiff_t>(frames * kChannels));
        }
        const uint64_t discards = m_discards;
        lock.unlock();
        bool ok = true;
        if (frames > 0)
            ok = m_output->write(chunk.data(), frames);
        const std::chrono::microseconds latency =
            ok ? m_output->latency() : std::chrono::microseconds(0);
        lock.lock();
        if (!ok) {
            m_failed = true;
            m_queue.clear();
        }
        // A discard that came during the write has already set the latency to nothing.
        if (m_discards == discards)
            m_outputLatency = latency;
        m_changed.notify_all();
        if (frames > 0) {
            idlePolls = 0;
        } else if (!m_quit && !m_discarding && m_queue.empty()) {
            if (m_outputLatency.count() > 0 && ++idlePolls < kIdlePolls) {
                m_changed.wait_for(lock, kIdlePoll);
            } else {
                // Heard to the end: sleep until there is something to play.
                m_outputLatency = std::chrono::microseconds(0);
                m_changed.wait(lock, [this] {
                    return m_quit || m_discarding || (!m_failed && !m_queue.empty());
                });
            }
        }
    }
}
