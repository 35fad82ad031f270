#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include <QUrl>

#include "playback/qt/http_reading.h"

// An http or https item as the engine reads it: through our own reader, on the engine's
// thread, so that the engine never sees an address it could follow elsewhere (a redirect
// to a file, a device or a listening socket). Every call returns within the reader's wait,
// and at once after abort(). The static functions are the engine's media callbacks.
struct NetworkSource {
    QUrl url;
    HttpReadLimits limits;
    mutable std::mutex lock;
    std::unique_ptr<HttpRead> reader;
    bool aborted = false;

    void abort();
    /// The start of the item as the engine was given it, up to kSpelledTextBytes: a playlist's
    /// text, for the references it spells (spelledReferences).
    QByteArray spelledText() const;

    static int open(void *opaque, void **data, uint64_t *size);
    static ssize_t read(void *data, unsigned char *buffer, size_t length);
    static int seek(void *data, uint64_t offset);
    static void close(void *data);

private:
    // Keeps what the engine is given from its start on (under lock).
    void keep(const unsigned char *bytes, std::size_t count);

    QByteArray m_start;
    std::uint64_t m_position = 0; // of the engine's next read
    // A manifest of adaptive streaming would have the engine fetch what it lists itself.
    static bool isManifest(HttpRead &reader);
};
