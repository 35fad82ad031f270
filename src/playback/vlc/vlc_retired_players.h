#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include <QByteArray>

#include "playback/vlc/vlc_handles.h"

class VlcEngine;

/// One libVLC player with what the engine set on it, so that a player stopped away from the
/// UI thread can be taken up again as it was left.
struct VlcPlayerSlot {
    /// Set on the UI thread before the player is handed over: from then on its sound
    /// callbacks touch nothing of the engine's (which may be gone before it stops).
    std::atomic<bool> retired{false};
    VlcEngine *engine = nullptr;
    /// Keeps the engine instance for as long as the player lives.
    VlcSharedInstance instance;
    /// Lives exactly as long as the player (declared before it, so released after it): the
    /// window the player draws into is destroyed only once this is gone.
    std::shared_ptr<const void> alive = std::make_shared<int>(0);
    VlcPlayerPtr player;
    quint32 window = 0; // the window of our own it draws into; 0 for none
    /// What the player's media reads through (an http item's reader), kept until the
    /// player has let its media go.
    std::shared_ptr<void> source;
    QByteArray output = "adummy"; // the engine's own sound output, as last set on it
    bool streamRouted = false;    // its sound goes to our stream
    /// False for a player still switching its output (stuck in it): it is let go once
    /// stopped, never taken up again.
    bool reusable = true;
    /// Its output is being switched on a thread of its own; the switch numbered switchId.
    bool switching = false;
    quint64 switchId = 0;
};

/// Stops and lets go of the players the engine is done with, on a thread of its own:
/// stopping waits for the player's input thread, which an access stuck in a read (a pipe, a
/// network read) can hold for good, and the UI thread must not wait with it.
///
/// At most kMaxWaiting players wait to be stopped; one stopped player is kept to be taken up
/// again, the others are let go. A player that takes longer than kStuck to stop is reported
/// once on standard error and left to its thread. The thread outlives this object when
/// a player is stuck: nothing of the owner's is reached from it.
class VlcRetiredPlayers {
public:
    static constexpr int kMaxWaiting = 4;
    static constexpr std::chrono::milliseconds kStuck{3000};

    VlcRetiredPlayers();
    /// Never waits: what is still to be stopped is stopped and let go by the thread alone.
    ~VlcRetiredPlayers();
    VlcRetiredPlayers(const VlcRetiredPlayers &) = delete;
    VlcRetiredPlayers &operator=(const VlcRetiredPlayers &) = delete;

    /// Hands over a player to be stopped, its events already detached. Returns it again
    /// when kMaxWaiting players already wait (one is stuck): the caller keeps it then.
    std::unique_ptr<VlcPlayerSlot> retire(std::unique_ptr<VlcPlayerSlot> slot);
    /// A player stopped since and kept to be taken up again; null when none, or when it
    /// draws into `keptWindow` (a window whose picture stays on the screen for now).
    std::unique_ptr<VlcPlayerSlot> takeStopped(quint32 keptWindow = 0);
    /// Players handed over and not stopped yet.
    int waiting() const;
    /// Waits at most `limit` until fewer than kMaxWaiting wait; whether they do. Quick
    /// stops in a row (a key held on next) only outrun the thread for a moment, and are
    /// paced by it instead of failing the items after them.
    bool waitForRoom(std::chrono::milliseconds limit) const;
    /// Waits at most `limit` for every player handed over to be stopped; true when they
    /// are. For tests and the end of a test's engine, never on the UI thread of the program.
    bool waitStopped(std::chrono::milliseconds limit) const;

private:
    struct Shared;
    void reportStuck();
    std::shared_ptr<Shared> m_shared;
};
