/*
 * Feeds an http or https item to the engine through an HttpRead, by four callbacks that share one
 * NetworkSource. open() makes and starts the reader and turns away a failed answer or a streaming
 * manifest. read() and seek() go straight to the reader and track the position, so keep() can
 * collect the item's start for spelledText(). The lock guards the reader's handover, the kept
 * start and the position against abort() and spelledText() on other threads.
 */
#include "playback/vlc/vlc_network_source.h"

#include <algorithm>

#include "playback/media_address.h"
#include "playback/qt/http_reader_module.h"

void NetworkSource::abort()
{
    std::lock_guard guard(lock);
    aborted = true;
    if (reader)
        reader->abort();
}

int NetworkSource::open(void *opaque, void **data, uint64_t *size)
{
    auto *self = static_cast<NetworkSource *>(opaque);
    *data = self;
    {
        std::lock_guard guard(self->lock);
        if (self->aborted)
            return -1;
    }
    // Made outside the lock: the first one loads the reader's module, and abort() takes the
    // lock on the UI thread.
    std::unique_ptr<HttpRead> made = makeHttpReader(self->url, self->limits);
    if (!made)
        return -1;
    HttpRead *reader = made.get();
    {
        std::lock_guard guard(self->lock);
        // Checked again: an abort() that came while the reader was being made found no reader to
        // abort, so the one just made is dropped here instead.
        if (self->aborted)
            return -1;
        self->m_start.clear();
        self->m_position = 0;
        self->reader = std::move(made);
    }
    reader->begin();
    if (!reader->waitForAnswer() || isManifest(*reader)) {
        std::lock_guard guard(self->lock);
        // Reset under the lock, so abort() never reaches a reader that is going.
        self->reader.reset();
        return -1;
    }
    *size = reader->size().value_or(UINT64_MAX);
    return 0;
}

bool NetworkSource::isManifest(HttpRead &reader)
{
    const QByteArray start = reader.peek(kTextStartBytes);
    return textStart(start) && isStreamingManifest(reader.peek(kManifestHeadBytes));
}

ssize_t NetworkSource::read(void *data, unsigned char *buffer, size_t length)
{
    auto *self = static_cast<NetworkSource *>(data);
    // The reader is made and let go on this same thread (open, close).
    HttpRead *reader = self->reader.get();
    if (!reader)
        return -1;
    const std::int64_t count = reader->read(buffer, length);
    if (count > 0)
        self->keep(buffer, std::size_t(count));
    return static_cast<ssize_t>(count);
}

int NetworkSource::seek(void *data, uint64_t offset)
{
    auto *self = static_cast<NetworkSource *>(data);
    HttpRead *reader = self->reader.get();
    // The position moves only once the reader has seeked.
    if (!reader || !reader->seek(offset))
        return -1;
    std::lock_guard guard(self->lock);
    self->m_position = offset;
    return 0;
}

void NetworkSource::keep(const unsigned char *bytes, std::size_t count)
{
    constexpr auto bound = std::uint64_t(kSpelledTextBytes);
    std::lock_guard guard(lock);
    const auto kept = std::uint64_t(m_start.size());
    // Only bytes that continue what is kept: after a seek further on there is a gap.
    if (m_position <= kept && m_position + count > kept && kept < bound) {
        const std::uint64_t skip = kept - m_position;
        const std::uint64_t take = std::min<std::uint64_t>(count - skip, bound - kept);
        m_start.append(reinterpret_cast<const char *>(bytes + skip), qsizetype(take));
    }
    m_position += count;
}

QByteArray NetworkSource::spelledText() const
{
    std::lock_guard guard(lock);
    return m_start;
}

void NetworkSource::close(void *data)
{
    auto *self = static_cast<NetworkSource *>(data);
    std::unique_ptr<HttpRead> gone;
    {
        std::lock_guard guard(self->lock);
        // The reader is freed when gone leaves scope, after the lock is released.
        gone = std::move(self->reader);
    }
}
