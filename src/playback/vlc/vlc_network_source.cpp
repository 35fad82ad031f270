#include "playback/vlc/vlc_network_source.h"

#include "playback/media_address.h"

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
    HttpReader *reader = nullptr;
    {
        std::lock_guard guard(self->lock);
        if (self->aborted)
            return -1;
        self->reader = std::make_unique<HttpReader>(self->url, self->limits);
        reader = self->reader.get();
    }
    reader->start();
    if (!reader->waitForAnswer() || isManifest(*reader)) {
        std::lock_guard guard(self->lock);
        self->reader.reset();
        return -1;
    }
    *size = reader->size().value_or(UINT64_MAX);
    return 0;
}

bool NetworkSource::isManifest(HttpReader &reader)
{
    const QByteArray start = reader.peek(kTextStartBytes);
    return textStart(start) && isStreamingManifest(reader.peek(kManifestHeadBytes));
}

ssize_t NetworkSource::read(void *data, unsigned char *buffer, size_t length)
{
    // The reader is made and let go on this same thread (open, close).
    HttpReader *reader = static_cast<NetworkSource *>(data)->reader.get();
    return reader ? static_cast<ssize_t>(reader->read(buffer, length)) : -1;
}

int NetworkSource::seek(void *data, uint64_t offset)
{
    HttpReader *reader = static_cast<NetworkSource *>(data)->reader.get();
    return reader && reader->seek(offset) ? 0 : -1;
}

void NetworkSource::close(void *data)
{
    auto *self = static_cast<NetworkSource *>(data);
    std::unique_ptr<HttpReader> gone;
    {
        std::lock_guard guard(self->lock);
        gone = std::move(self->reader);
    }
}
