// The player's sound rules: where the engine's own sound goes, the note when nothing can be
// heard, and the sound coming back with its server.
#include "playback/player.h"

namespace {
const QString kNoSoundNote = QStringLiteral(
    "音を出せません: 音の出力先が見つからないか、応答しません。\n音声なしで再生します。");
const QString kSoundGoneNote =
    QStringLiteral("音を出せません: 音の出力先が戻りませんでした。\n音声なしで再生します。");
} // namespace

// The engine's own output for the next item: the sound server when it answers, the sound
// card when there is no server at all, and silence when a server took the connection but does
// not answer (any output the engine opened then would hold it for half a minute). What the
// server answered is known ahead (asking it can wait): before the first answer, and after the
// server went away, the item starts silent and starts over once a server answers. True when
// the output is set; false while the engine switches it.
bool Player::chooseSoundOutput()
{
    SoundOutput output = SoundOutput::None;
    bool heard = true;
    bool known = true;
    m_soundLost = false;
    if (m_options.silent) {
        output = SoundOutput::None;
    } else if (m_engine.streamConnected()) {
        output = SoundOutput::Server;
    } else {
        switch (m_serverLost ? SoundServer::NotAnswering : m_engine.soundServer()) {
        case SoundServer::Answers:
            output = SoundOutput::Server;
            break;
        case SoundServer::Absent:
            if (m_engine.hasSoundCard())
                output = SoundOutput::Card;
            else
                heard = false;
            break;
        case SoundServer::NotAnswering:
            heard = false;
            break;
        case SoundServer::Unknown:
            // The answer is on its way: said only if it is no.
            heard = false;
            known = false;
            m_engine.askSoundServer();
            break;
        }
    }
    if (!heard)
        soundLost(known);
    return switchOutput(output);
}

// True when the output is set and the item can open now; false while the engine switches it
// (the answer comes through soundOutputSet, or the wait for it runs out).
bool Player::switchOutput(SoundOutput output)
{
    m_outputAsked = output;
    switch (m_engine.setSoundOutput(output)) {
    case OutputSwitch::Done:
        return true;
    case OutputSwitch::Pending:
        m_outputWait.start();
        return false;
    case OutputSwitch::Failed:
        break;
    }
    return outputFailed();
}

// Nothing could be opened (no sound card either), or it did not open in time: the file still
// plays, silently, rather than stalling for want of an output.
bool Player::outputFailed()
{
    soundLost(true);
    return m_outputAsked == SoundOutput::None || switchOutput(SoundOutput::None);
}

void Player::soundOutputSet(bool opened)
{
    if (!m_waitingOpen)
        return;
    m_outputWait.stop();
    if (opened || outputFailed())
        openWaiting();
}

void Player::openWaiting()
{
    const WaitingOpen open = *m_waitingOpen;
    m_waitingOpen.reset();
    m_outputWait.stop();
    // Refused now, it fails as the engine's errors do: the entry goes on from there.
    if (!m_engine.open(open.item, open.route, open.startNow, open.startAtMs))
        m_entry->onError();
}

// The item plays silent for want of a sound server: the server is asked again now and then,
// a few times, for as long as the item plays.
void Player::soundLost(bool noteNow)
{
    if (noteNow)
        noteNoSound();
    if (!m_soundLost)
        m_soundTries = 0;
    m_soundLost = true;
    if (!m_soundRetry.isActive())
        m_soundRetry.start();
}

void Player::retrySound()
{
    if (!m_soundLost || !isRunning()) {
        m_soundRetry.stop();
        return;
    }
    // A pause uses up no tries: nothing is to be heard then.
    if (isPaused())
        return;
    if (m_soundTries >= kSoundTries) {
        m_soundRetry.stop();
        if (!m_gaveUpNoted) {
            m_gaveUpNoted = true;
            setSoundNote(kSoundGoneNote);
        }
        return;
    }
    ++m_soundTries;
    m_engine.askSoundServer();
}

void Player::soundServerAnswered(SoundServer answer)
{
    if (answer == SoundServer::Answers) {
        m_serverLost = false;
        // Sound-only files join without a gap again, from the next one on.
        m_engine.reconnectStream();
    }
    if (!m_soundLost || m_options.silent)
        return;
    const bool heard = answer == SoundServer::Answers ||
                       (answer == SoundServer::Absent && m_engine.hasSoundCard());
    if (!heard) {
        // The first answer, awaited silently, is no.
        if (answer != SoundServer::Unknown)
            noteNoSound();
        return;
    }
    // Played on when the pause ends: the next try asks again then.
    if (!isRunning() || isPaused() || m_entry->route() != SoundRoute::Engine)
        return;
    m_soundLost = false;
    m_soundRetry.stop();
    m_noSoundNoted = false;
    m_gaveUpNoted = false;
    setSoundNote(QString());
    // The output is chosen anew as the item opens again, where it was heard.
    m_entry->restartItem();
}

void Player::setSoundNote(const QString &text)
{
    if (text == m_soundNote)
        return;
    m_soundNote = text;
    emit soundNoteChanged(m_soundNote);
}

// Says once in the player's area that nothing can be heard, instead of playing in silence.
void Player::noteNoSound()
{
    if (m_noSoundNoted)
        return;
    m_noSoundNoted = true;
    if (!m_entry->message().isEmpty())
        return;
    setSoundNote(kNoSoundNote);
}
