// The engine's sound: asking the sound server, and choosing the engine's own output.
#include "playback/vlc/vlc_engine.h"

#include <memory>
#include <mutex>
#include <thread>

#include <QFile>
#include <QMetaObject>

#include "playback/pulse/pulse_pcm_output.h"

namespace {

// A sound server answers within milliseconds; one that has not by then is taken as stopped.
constexpr std::chrono::milliseconds kServerProbe{300};

// Switches stuck at once, each holding a player; beyond that no output is switched.
constexpr int kMaxSwitching = 2;

const char *outputName(SoundOutput output)
{
    switch (output) {
    case SoundOutput::Server:
        return "pulse";
    case SoundOutput::Card:
        return "alsa";
    case SoundOutput::None:
        break;
    }
    return "adummy";
}

} // namespace

SoundServer VlcEngine::soundServer()
{
    std::lock_guard<std::mutex> lock(m_soundAsk->mutex);
    return m_soundAsk->last;
}

// Asks on a thread of its own: a stopped server holds the asker for kServerProbe.
void VlcEngine::askSoundServer()
{
    {
        std::lock_guard<std::mutex> lock(m_soundAsk->mutex);
        if (m_soundAsk->asking)
            return;
        m_soundAsk->asking = true;
    }
    std::thread([ask = m_soundAsk] {
        SoundServer answer = SoundServer::NotAnswering;
        switch (PulsePcmOutput::probe(kServerProbe)) {
        case PulsePcmOutput::Server::Answers:
            answer = SoundServer::Answers;
            break;
        case PulsePcmOutput::Server::Absent:
            answer = SoundServer::Absent;
            break;
        case PulsePcmOutput::Server::NotAnswering:
            break;
        }
        std::lock_guard<std::mutex> lock(ask->mutex);
        ask->asking = false;
        ask->last = answer;
        // Under the lock: the engine cannot go meanwhile; a report still queued when it
        // goes is dropped with it.
        if (VlcEngine *engine = ask->engine) {
            QMetaObject::invokeMethod(
                engine,
                [engine, answer] {
                    if (engine->m_listener)
                        engine->m_listener->onSoundServer(answer);
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

// Whether the system has a sound card at all (ALSA lists none as "no soundcards").
bool VlcEngine::hasSoundCard() const
{
    QFile cards(QStringLiteral("/proc/asound/cards"));
    return cards.open(QIODevice::ReadOnly) && !cards.readAll().contains("no soundcards");
}

// Only while stopped: the engine makes its sound output anew on the next play. Setting it
// closes the player's output and opens the new one there and then (libVLC 3), and a sound
// server that took the connection but does not answer holds the opener for half a minute: it
// is done on a thread of its own, and the UI thread goes on at once.
OutputSwitch VlcEngine::setSoundOutput(SoundOutput output)
{
    // A switch still under way keeps its player: the new one is asked of another.
    if (m_slot && m_slot->switching)
        leaveSwitching();
    libvlc_media_player_t *const mp = player();
    if (!mp)
        return OutputSwitch::Failed;
    const QByteArray name = outputName(output);
    if (!m_slot->streamRouted && m_slot->output == name)
        return OutputSwitch::Done;
    return switchOutputAway(*m_slot, name) ? OutputSwitch::Pending : OutputSwitch::Failed;
}

// Sets the player's output on a thread of its own; outputSwitched() is told how it went.
// False when as many switches as allowed are stuck already.
bool VlcEngine::switchOutputAway(VlcPlayerSlot &slot, const QByteArray &name)
{
    quint64 id = 0;
    {
        std::lock_guard<std::mutex> lock(m_switching->mutex);
        // As many as that are stuck already: no more players are left with them.
        if (m_switching->running >= kMaxSwitching)
            return false;
        ++m_switching->running;
        id = ++m_switching->last;
    }
    slot.switching = true;
    slot.switchId = id;
    libvlc_media_player_t *const mp = slot.player.get();
    libvlc_media_player_retain(mp);
    std::thread([switching = m_switching, id, mp, name] {
        libvlc_audio_output_set(mp, name.constData());
        // Tells only whether an output is there now; it asks the output nothing.
        const bool opened = libvlc_audio_get_volume(mp) >= 0;
        // The last hold on a player left behind is ours: it goes here, not on the UI thread.
        libvlc_media_player_release(mp);
        std::lock_guard<std::mutex> lock(switching->mutex);
        --switching->running;
        // Under the lock: the engine cannot go meanwhile; a report still queued when it goes
        // is dropped with it.
        if (VlcEngine *engine = switching->engine) {
            QMetaObject::invokeMethod(
                engine, [engine, id, name, opened] { engine->outputSwitched(id, name, opened); },
                Qt::QueuedConnection);
        }
    }).detach();
    return true;
}

// The player in use is left to the switch under way on it: handed over to be stopped, never
// taken up again.
void VlcEngine::leaveSwitching()
{
    m_slot->reusable = false;
    retireSlot();
}

void VlcEngine::outputSwitched(quint64 id, const QByteArray &name, bool opened)
{
    if (m_ahead && m_ahead->switching && m_ahead->switchId == id) {
        m_ahead->switching = false;
        m_ahead->output = name;
        m_ahead->streamRouted = false;
        if (m_options.headless || name == outputName(SoundOutput::None) || opened)
            startAhead();
        else
            dropAhead();
        return;
    }
    // A player handed over since, or a switch asked for again, is not reported.
    if (!m_slot || !m_slot->switching || m_slot->switchId != id)
        return;
    m_slot->switching = false;
    m_slot->output = name;
    m_slot->streamRouted = false;
    if (m_listener)
        m_listener->onSoundOutput(m_options.headless || name == outputName(SoundOutput::None) ||
                                  opened);
}
