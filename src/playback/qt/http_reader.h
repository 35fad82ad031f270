#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QThread>
#include <QUrl>

class HttpReaderWorker;

/// Reads one http or https address for the engine, which only ever sees the bytes: the
/// requests, their redirects (redirectTarget decides) and the seeking by range requests are
/// ours. The network runs on a thread of the reader's own; the engine calls in from its
/// threads, and each of its calls returns within the wait, or at once after abort().
/// A connection the server drops mid-body is asked again from the byte reached where the
/// server offers ranges, a few times (kMaxResumeTries) with a short growing pause.
class HttpReader : public QThread {
    Q_OBJECT
public:
    /// Tries to resume after one drop: each one that brings bytes again starts the count anew.
    static constexpr int kMaxResumeTries = 3;
    /// The pause before the first try; it doubles for each further one (250 + 500 + 1000 ms
    /// in all, well within the wait for more bytes).
    static constexpr std::chrono::milliseconds kResumePause{250};

    struct Limits {
        /// Bytes read ahead of the engine: an endless stream holds no more than this.
        std::size_t bufferBytes = 4 * 1024 * 1024;
        /// The longest any call waits for the server: for its answer, or for more bytes.
        std::chrono::milliseconds wait{15000};
        /// Certificate authorities trusted beside the system's own (a test's server of its
        /// own). Certificates are always verified: this only adds to whom is trusted.
        QList<QSslCertificate> extraAuthorities;
    };

    HttpReader(const QUrl &url, const Limits &limits);
    /// Aborts and waits for the network thread, which ends at once.
    ~HttpReader() override;

    /// Waits for the answer to the first request, redirects followed. False when it failed
    /// (refused redirect, an error status, no answer within the wait) or was aborted.
    bool waitForAnswer();
    /// The length given by the server; none when not told.
    std::optional<std::uint64_t> size() const;
    /// Whether the server offers ranges (so that a seek is a new request from there).
    bool seekable() const;
    /// The next count bytes (fewer at the end, or after the wait), without reading them.
    QByteArray peek(std::size_t count);
    /// Up to max bytes: 0 at the end, -1 on an error, after the wait without a byte, or after
    /// abort().
    std::int64_t read(unsigned char *buffer, std::size_t max);
    /// Moves to offset: within what is read ahead, or by a range request where the server
    /// offers ranges. False where it cannot.
    bool seek(std::uint64_t offset);
    /// Ends every wait now and for good; from any thread.
    void abort();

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
