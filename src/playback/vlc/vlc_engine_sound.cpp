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

// Switching the engine's own output closes one and opens another, which takes milliseconds;
// one that has not switched by then is taken as stuck.
constexpr std::chrono::milliseconds kOutputWait{500};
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
// is done on a thread of its own, waited for a moment only. A player whose switch takes
// longer is left to it and not used again.
bool VlcEngine::setSoundOutput(SoundOutput output)
{
    libvlc_media_player_t *const mp = player();
    if (!mp)
        return false;
    const QByteArray name = outputName(output);
    if (!m_slot->streamRouted && m_slot->output == name)
        return true;
    struct Switch {
        bool finished = false;
        bool opened = false;
    };
    auto job = std::make_shared<Switch>();
    {
        std::lock_guard<std::mutex> lock(m_switching->mutex);
        // As many as that are stuck already: no more players are left with them.
        if (m_switching->running >= kMaxSwitching)
            return false;
        ++m_switching->running;
    }
    libvlc_media_player_retain(mp);
    std::thread([switching = m_switching, job, mp, name] {
        libvlc_audio_output_set(mp, name.constData());
        // Tells only whether an output is there now; it asks the output nothing.
        const bool opened = libvlc_audio_get_volume(mp) >= 0;
        // The last hold on a player left behind is ours: it goes here, not on the UI thread.
        libvlc_media_player_release(mp);
        {
            std::lock_guard<std::mutex> lock(switching->mutex);
            job->finished = true;
            job->opened = opened;
            --switching->running;
        }
        switching->done.notify_all();
    }).detach();
    bool finished = false;
    bool opened = false;
    {
        std::unique_lock<std::mutex> lock(m_switching->mutex);
        finished = m_switching->done.wait_for(lock, kOutputWait, [&] { return job->finished; });
        opened = job->opened;
    }
    if (!finished) {
        // The switch goes on with this player; the item gets another.
        m_slot->reusable = false;
        retireSlot();
        return false;
    }
    m_slot->output = name;
    m_slot->streamRouted = false;
    return m_options.headless || output == SoundOutput::None || opened;
}
