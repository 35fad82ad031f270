#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "playback/gapless_audio.h"

/// A sound server in miniature: holds up to 20 ms ahead of what is heard, paced by the real
/// clock, and records every frame it plays and every time it ran dry while sound was due.
class RecordingOutput : public PcmOutput {
public:
    using Clock = std::chrono::steady_clock;
    using Micros = std::chrono::microseconds;

    struct Log {
        std::mutex mutex;
        std::vector<int16_t> heard; // left channel of every frame written and not discarded
        std::vector<double> dryMs;  // each stretch of silence between two writes
        std::atomic<bool> fail{false};
    };

    explicit RecordingOutput(Log &log) : m_log(log) {}

    bool write(const int16_t *frames, size_t count) override
    {
        if (m_log.fail)
            return false;
        const auto now = Clock::now();
        if (m_started && now > m_heardUntil) {
            std::lock_guard<std::mutex> lock(m_log.mutex);
            m_log.dryMs.push_back(
                std::chrono::duration<double, std::milli>(now - m_heardUntil).count());
        }
        if (!m_started || now > m_heardUntil)
            m_heardUntil = now;
        m_started = true;
        {
            std::lock_guard<std::mutex> lock(m_log.mutex);
            for (size_t i = 0; i < count; ++i)
                m_log.heard.push_back(frames[2 * i]);
        }
        m_heardUntil += Micros(int64_t(count) * 1000000 / GaplessAudio::kRate);
        std::this_thread::sleep_until(m_heardUntil - std::chrono::milliseconds(20));
        return true;
    }

    void discard() override
    {
        // What the server still held is not heard.
        const auto left = std::max(Clock::duration::zero(), m_heardUntil - Clock::now());
        const auto frames = size_t(std::chrono::duration_cast<Micros>(left).count() *
                                   GaplessAudio::kRate / 1000000);
        std::lock_guard<std::mutex> lock(m_log.mutex);
        m_log.heard.resize(m_log.heard.size() - std::min(frames, m_log.heard.size()));
        m_heardUntil = Clock::now();
        m_started = false;
    }

    Micros latency() override
    {
        return std::max(Micros(0), std::chrono::duration_cast<Micros>(m_heardUntil - Clock::now()));
    }

private:
    Log &m_log;
    Clock::time_point m_heardUntil;
    bool m_started = false;
};
