#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include <QByteArray>
#include <QThread>
#include <QUrl>

#include "playback/qt/http_reading.h"

class HttpReaderWorker;

/// Reads one http or https address for the engine, which only ever sees the bytes: the
/// requests, their redirects (the limits' rule decides) and the seeking by range requests are
/// ours. The network runs on a thread of the reader's own (QtNetwork); built into the module
/// korvel-http.so, which the program loads at the first network address.
/// A connection the server drops mid-body is asked again from the byte reached where the
/// server offers ranges, a few times (kMaxResumeTries) with a short growing pause.
class HttpReader : public QThread, public HttpRead {
    Q_OBJECT
public:
    /// Tries to resume after one drop: each one that brings bytes again starts the count anew.
    static constexpr int kMaxResumeTries = 3;
    /// The pause before the first try; it doubles for each further one (250 + 500 + 1000 ms
    /// in all, well within the wait for more bytes).
    static constexpr std::chrono::milliseconds kResumePause{250};

    using Limits = HttpReadLimits;

    HttpReader(const QUrl &url, const Limits &limits);
    /// Aborts and waits for the network thread, which ends at once.
    ~HttpReader() override;

    void begin() override { start(); }
    bool waitForAnswer() override;
    std::optional<std::uint64_t> size() const override;
    bool seekable() const override;
    QByteArray peek(std::size_t count) override;
    std::int64_t read(unsigned char *buffer, std::size_t max) override;
    bool seek(std::uint64_t offset) override;
    void abort() override;

protected:
    void run() override;

private:
    friend class HttpReaderWorker;
    enum class Phase { Asking, Answered, Failed };

    // Shared between the engine's calls and the network thread, under m_lock.
    const QUrl m_start;
    const Limits m_limits;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    Phase m_phase = Phase::Asking;
    bool m_aborted = false;
    std::optional<std::uint64_t> m_size;
    bool m_ranges = false;
    std::deque<unsigned char> m_ahead;
    std::uint64_t m_position = 0; // of the first byte in m_ahead
    bool m_ended = false;         // the current request has nothing more after m_ahead
    bool m_broken = false;        // the current request failed
    quint64 m_request = 0;        // a seek makes a new request; older data is dropped
    HttpReaderWorker *m_worker = nullptr;
};
