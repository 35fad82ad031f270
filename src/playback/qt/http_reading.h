#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QUrl>

/// Where a redirect from `from` to `location` leads; empty to refuse it.
using RedirectRule = QUrl (*)(const QUrl &from, const QByteArray &location, int redirectsSoFar);

struct HttpReadLimits {
    /// Bytes read ahead of the engine: an endless stream holds no more than this.
    std::size_t bufferBytes = 4 * 1024 * 1024;
    /// The longest any call waits for the server: for its answer, or for more bytes.
    std::chrono::milliseconds wait{15000};
    /// Certificate authorities (PEM) trusted beside the system's own (a test's server of its
    /// own). Certificates are always verified: this only adds to whom is trusted.
    QList<QByteArray> extraAuthorities;
    /// Decides every redirect; without it none is followed.
    RedirectRule redirect = nullptr;
};

/// One http or https address as the engine reads it. The reader runs on a thread of its own;
/// the engine calls in from its threads, and each of its calls returns within the wait, or at
/// once after abort(). Its implementation (and QtNetwork with it) lives in a module of its own
/// that is loaded at the first network address (http_reader_module.h).
class HttpRead {
public:
    virtual ~HttpRead() = default;
    /// Sends the first request.
    virtual void begin() = 0;
    /// Waits for the answer to the first request, redirects followed. False when it failed
    /// (refused redirect, an error status, no answer within the wait) or was aborted.
    virtual bool waitForAnswer() = 0;
    /// The length given by the server; none when not told.
    virtual std::optional<std::uint64_t> size() const = 0;
    /// Whether the server offers ranges (so that a seek is a new request from there).
    virtual bool seekable() const = 0;
    /// The next count bytes (fewer at the end, or after the wait), without reading them.
    virtual QByteArray peek(std::size_t count) = 0;
    /// Up to max bytes: 0 at the end, -1 on an error, after the wait without a byte, or after
    /// abort().
    virtual std::int64_t read(unsigned char *buffer, std::size_t max) = 0;
    /// Moves to offset: within what is read ahead, or by a range request where the server
    /// offers ranges. False where it cannot.
    virtual bool seek(std::uint64_t offset) = 0;
    /// Ends every wait now and for good; from any thread.
    virtual void abort() = 0;
};

/// The module's one entry point, under kHttpReaderEntry: a new reader, not yet begun. The
/// number in the name changes with HttpRead or HttpReadLimits, so that a module of another
/// build is refused rather than misread.
using HttpReaderFactory = HttpRead *(*)(const QUrl &url, const HttpReadLimits &limits);
inline constexpr char kHttpReaderEntry[] = "korvel_http_reader_1";
