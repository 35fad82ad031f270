// The sound-only route of the engine: sound the engine decodes, handed to our own stream
// through its callbacks, and the items our own decoder plays into that stream in its place.
#include <algorithm>

#include "playback/vlc/vlc_engine.h"

// As the engine's own volume reaches our stream through its callback.
void VlcEngine::applyDecoderVolume()
{
    GaplessAudio::onEngineVolume(m_gapless.get(), float(m_volume) / 100.0f, m_muted);
}

void VlcEngine::openDecoder()
{
    const quint64 generation = m_generation.load();
    FfmpegSoundDecoder::Reports reports;
    // Told as the engine tells an item that starts: its length, whether it seeks, one sound
    // stream, playing.
    reports.opened = [this, generation](qint64 lengthMs, bool seekable) {
        if (lengthMs > 0)
            postEvent({generation, libvlc_MediaPlayerLengthChanged, lengthMs});
        postEvent({generation, libvlc_MediaPlayerSeekableChanged, seekable ? 1 : 0});
        postEvent({generation, libvlc_MediaPlayerESAdded, libvlc_track_audio});
        postEvent({generation, libvlc_MediaPlayerPlaying, 0});
    };
    reports.pictureFound = [this, generation] {
        postEvent({generation, libvlc_MediaPlayerESAdded, libvlc_track_video});
    };
    reports.ended = [this, generation] {
        postEvent({generation, libvlc_MediaPlayerEndReached, 0});
    };
    reports.failed = [this, generation] {
        postEvent({generation, libvlc_MediaPlayerEncounteredError, 0});
    };
    m_decoderPaused = false;
    // The level of now from the first sample on, not only once the start has been told.
    applyDecoderVolume();
    m_decoder = std::make_unique<FfmpegSoundDecoder>(*m_gapless, m_decoderPath, m_decoderStartMs,
                                                     std::move(reports));
    m_decoderClock.start();
}

// Lets our own decoder go: the end of a file that ended plays on in our stream; a file
// stopped before its end is dropped there.
void VlcEngine::stopDecoder()
{
    m_decoderClock.stop();
    m_decoder.reset();
    if (m_decoding && m_decoderPaused && m_gapless)
        m_gapless->resume();
    m_decoding = false;
    m_decoderPaused = false;
}

void VlcEngine::routeToStream()
{
    if (m_slot->streamRouted)
        return;
    libvlc_audio_set_callbacks(m_slot->player.get(), &streamPlay, &streamPause, &streamResume,
                               &streamFlush, &streamDrain, m_slot.get());
    // The level is applied where our stream writes, so that a change is heard at once rather
    // than after what is queued.
    libvlc_audio_set_volume_callback(m_slot->player.get(), &streamVolume);
    // One format for every file, so that they join into one stream.
    libvlc_audio_set_format(m_slot->player.get(), "S16N", GaplessAudio::kRate,
                            GaplessAudio::kChannels);
    m_slot->streamRouted = true;
}

bool VlcEngine::streamReady() const
{
    // While the first connection is still being made the stream takes sound too: it waits in
    // the queue, and a connection that fails moves the item to the engine's output.
    return m_gapless && m_gapless->healthy();
}

bool VlcEngine::streamConnected() const
{
    return m_gapless && m_gapless->state() == GaplessAudio::State::Ready;
}

std::chrono::milliseconds VlcEngine::streamPending() const
{
    if (!m_gapless)
        return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(m_gapless->pending());
}

void VlcEngine::discardStream()
{
    if (m_gapless)
        m_gapless->discard();
}

void VlcEngine::reconnectStream()
{
    // Connecting happens on the stream's own thread.
    if (m_gapless)
        m_gapless->reconnect();
}

namespace {
// The engine whose stream a player's sound goes to; null once the player was handed over to
// be stopped: what it still decodes or flushes then must not touch the next item's sound.
VlcEngine *streamOwner(void *opaque)
{
    auto *slot = static_cast<VlcPlayerSlot *>(opaque);
    return slot->retired ? nullptr : slot->engine;
}
} // namespace

void VlcEngine::streamPlay(void *opaque, const void *samples, unsigned count, int64_t /*pts*/)
{
    if (VlcEngine *self = streamOwner(opaque)) {
        self->m_streamFrames += count;
        self->m_gapless->push(static_cast<const int16_t *>(samples), count);
    }
}

void VlcEngine::streamPause(void *opaque, int64_t pts)
{
    if (VlcEngine *self = streamOwner(opaque))
        GaplessAudio::onEnginePause(self->m_gapless.get(), pts);
}

void VlcEngine::streamResume(void *opaque, int64_t pts)
{
    if (VlcEngine *self = streamOwner(opaque))
        GaplessAudio::onEngineResume(self->m_gapless.get(), pts);
}

void VlcEngine::streamVolume(void *opaque, float volume, bool muted)
{
    if (VlcEngine *self = streamOwner(opaque))
        GaplessAudio::onEngineVolume(self->m_gapless.get(), volume, muted);
}

void VlcEngine::streamFlush(void *opaque, int64_t /*pts*/)
{
    if (VlcEngine *self = streamOwner(opaque))
        self->m_gapless->engineFlush();
}

void VlcEngine::streamDrain(void *opaque)
{
    if (VlcEngine *self = streamOwner(opaque))
        self->m_gapless->drain();
}
