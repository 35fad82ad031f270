// The next video opened ahead: on a player of its own beside the one that plays, held at its
// first picture out of sight, and taken up as the one before ends.
#include "playback/vlc/vlc_engine.h"

#include <QMetaObject>

#include "platform/local_path.h"

namespace {

// Reports kept from an item opened ahead until it is taken up. Held at its first picture it
// makes a handful (playing, its streams, its output, its length); a file with hundreds of
// streams keeps the first ones, and its end or failure is always kept.
constexpr size_t kAheadEvents = 64;

} // namespace

bool VlcEngine::openAhead(const MediaAddress &item)
{
    dropAhead();
    // Only beside an item that plays on the engine's own output, whose output it takes, and
    // only a local file: its start takes a time that can be bounded. Not while players wait to
    // be stopped: letting it go then must never find the retiring thread full.
    if (m_shutDown || !m_instance || !m_slot || m_slot->switching || m_slot->streamRouted ||
        m_decoding || m_held || m_retired.waiting() > 0 || item.kind != MediaAddress::Kind::Local)
        return false;
    VlcMediaPtr media(
        m_options.mediaFor
            ? m_options.mediaFor(m_instance.get(), item)
            : libvlc_media_new_path(m_instance.get(), localPathBytes(item.text).constData()));
    if (!media)
        return false;
    addDecoderOption(media.get());
    std::unique_ptr<VlcPlayerSlot> slot = makeSlot(false);
    if (!slot)
        return false;
    m_aheadMedia = std::move(media);
    m_aheadPath = localPathBytes(item.text);
    m_aheadEvents.clear();
    ++m_aheadGeneration;
    m_aheadPlayer.store(slot->player.get());
    m_ahead = std::move(slot);
    if (m_videoWindows)
        m_videoWindows->showBehind(m_ahead->window);
    const QByteArray output = m_slot->output;
    if (m_ahead->output == output && !m_ahead->streamRouted) {
        startAhead();
        return true;
    }
    if (!switchOutputAway(*m_ahead, output)) {
        dropAhead();
        return false;
    }
    return true;
}

// The ahead player has its output: it starts, silent until it is taken up.
void VlcEngine::startAhead()
{
    libvlc_media_player_t *const mp = m_ahead->player.get();
    libvlc_media_player_set_media(mp, m_aheadMedia.get());
    libvlc_video_set_scale(mp, static_cast<float>(m_scale));
    libvlc_audio_set_mute(mp, 1);
    if (libvlc_media_player_play(mp) != 0)
        dropAhead();
}

void VlcEngine::aheadEvent(const Event &event)
{
    if (m_ahead && event.generation == m_aheadGeneration.load()) {
        // Held still at its first picture until taken up. The engine draws that picture
        // paused, and starts no sound before the item plays.
        if (event.type == libvlc_MediaPlayerVout && event.value > 0)
            libvlc_media_player_set_pause(m_ahead->player.get(), 1);
        const bool last = event.type == libvlc_MediaPlayerEndReached ||
                          event.type == libvlc_MediaPlayerEncounteredError;
        if (m_aheadEvents.size() < kAheadEvents || last)
            m_aheadEvents.push_back(event);
        return;
    }
    // Made just before it was taken up: the item's own, after those kept.
    if (event.generation != m_takenAhead || m_takenAs != m_generation.load())
        return;
    const Event own{m_takenAs, event.type, event.value};
    if (m_replaying)
        m_aheadEvents.push_back(own);
    else if (m_listener)
        deliver(own);
}

bool VlcEngine::takeUpAhead()
{
    if (!m_ahead || m_ahead->switching || m_shutDown)
        return false;
    // What open() lets go of the item before.
    if (m_slot)
        retireSlot();
    abortNetwork();
    stopDecoder();
    letMediaGo();
    m_source.reset();
    m_current = std::move(m_aheadMedia);
    // Its reports so far are told from the event loop, as an opened item's would be: posted
    // before its pointer is let go, so that every report it makes from here on comes after.
    m_takenAhead = m_aheadGeneration.load();
    m_replaying = true;
    QMetaObject::invokeMethod(
        this, [this, taken = m_takenAhead] { replayAhead(taken); }, Qt::QueuedConnection);
    beginItem(false);
    m_takenAs = m_generation.load();
    readPictureSize(m_aheadPath);
    for (Event &kept : m_aheadEvents)
        kept = {m_takenAs, kept.type, kept.value};
    m_slot = std::move(m_ahead);
    m_aheadPlayer.store(nullptr);
    if (m_videoWindows)
        m_videoWindows->takeUp(m_slot->window);
    libvlc_media_player_t *const mp = m_slot->player.get();
    libvlc_video_set_scale(mp, static_cast<float>(m_scale));
    libvlc_audio_set_volume(mp, m_volume);
    libvlc_audio_set_mute(mp, m_muted ? 1 : 0);
    libvlc_media_player_set_pause(mp, 0);
    ++m_aheadTakenUp;
    return true;
}

void VlcEngine::replayAhead(quint64 taken)
{
    if (taken != m_takenAhead)
        return;
    m_replaying = false;
    std::vector<Event> kept = std::move(m_aheadEvents);
    m_aheadEvents.clear();
    for (const Event &event : kept) {
        // A report may stop the item or open the next one (its end): the rest are not its.
        if (event.generation != m_generation.load() || !m_listener)
            return;
        deliver(event);
    }
}

void VlcEngine::dropAhead()
{
    if (!m_ahead)
        return;
    // Handed over first, which detaches its events: one reported after its pointer is let go
    // would otherwise be taken for the item that plays.
    retire(std::move(m_ahead));
    m_aheadPlayer.store(nullptr);
    ++m_aheadGeneration;
    m_aheadEvents.clear();
    // Its media goes too, away from this thread.
    m_mediaWorker.release(std::move(m_aheadMedia));
}
