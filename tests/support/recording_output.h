#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "playback/gapless_audio.h"

/// A sound server in miniature: holds 40 ms (and a chunk) ahead of what is heard, paced by
/// the real clock (a busy test machine may be late by tens of ms), and records every frame it plays
/// and every time it ran dry while sound was due. The log also lets a test make the server refuse
/// connections, fail, or stall.
class RecordingOutput : public PcmOutput {
public:
    using Clock = std::chrono::steady_clock;
    using Micros = std::chrono::microseconds;

    struct Log {
        std::mutex mutex;
        std::vector<int16_t> heard; // left channel of every frame written and not discarded
        std::vector<double> dryMs;  // each stretch of silence between two writes
        int opens = 0;              // successful opens
        int closes = 0;
        bool open = false;
        bool paused = false;
        std::atomic<bool> fail{false};   // writes fail: the server went away
        std::atomic<bool> refuse{false}; // opens fail: no server
        std::atomic<bool> stall{false};  // never has room again: a stopped server

        size_t heardCount()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return heard.size();
        }
    };

    explicit RecordingOutput(Log &log) : m_log(log) {}

    bool open() override
    {
        if (m_log.refuse || m_interrupted)
            return false;
        std::lock_guard<std::mutex> lock(m_log.mutex);
        ++m_log.opens;
        m_log.open = true;
        m_log.paused = false;
        m_started = false;
        return true;
    }

    void close() override
    {
        std::lock_guard<std::mutex> lock(m_log.mutex);
        ++m_log.closes;
        m_log.open = false;
    }

    size_t waitWritable() override
    {
        if (m_log.stall) {
            // Like a stopped server: no room until the end of time, or an interrupt.
            std::unique_lock<std::mutex> lock(m_interruptMutex);
            m_interruptCv.wait(lock, [this] { return m_interrupted.load(); });
            return 0;
        }
        if (m_interrupted)
            return 0;
        if (m_started)
            std::this_thread::sleep_until(m_heardUntil - kAhead);
        return GaplessAudio::kRate;
    }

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
        return true;
    }

    void playOut() override {}

    void discard() override
    {
        // What the server still held is not heard.
        const auto frames = size_t(latency().count() * GaplessAudio::kRate / 1000000);
        std::lock_guard<std::mutex> lock(m_log.mutex);
        m_log.heard.resize(m_log.heard.size() - std::min(frames, m_log.heard.size()));
        m_heardUntil = Clock::now();
        m_heldWhilePaused = Micros(0);
        m_started = false;
    }

    void setPaused(bool paused) override
    {
        std::lock_guard<std::mutex> lock(m_log.mutex);
        if (paused == m_log.paused)
            return;
        m_log.paused = paused;
        // What is held stays held, and is heard after the pause.
        if (paused)
            m_heldWhilePaused = std::max(
                Micros(0), std::chrono::duration_cast<Micros>(m_heardUntil - Clock::now()));
        else
            m_heardUntil = Clock::now() + m_heldWhilePaused;
    }

    Micros latency() override
    {
        {
            std::lock_guard<std::mutex> lock(m_log.mutex);
            if (m_log.paused)
                return m_heldWhilePaused;
        }
        return std::max(Micros(0), std::chrono::duration_cast<Micros>(m_heardUntil - Clock::now()));
    }

    void interrupt() override
    {
        {
            std::lock_guard<std::mutex> lock(m_interruptMutex);
            m_interrupted = true;
        }
        m_interruptCv.notify_all();
    }

private:
    static constexpr std::chrono::milliseconds kAhead{40};
    Log &m_log;
    Clock::time_point m_heardUntil;
    Micros m_heldWhilePaused{0};
    bool m_started = false;
    std::atomic<bool> m_interrupted{false};
    std::mutex m_interruptMutex;
    std::condition_variable m_interruptCv;
};
