/*
 * Stops libVLC players on a detached thread that shares one Shared with the owner through a
 * shared_ptr. retire() queues a slot, and the thread stops it with the mutex released. It then
 * either keeps the slot as the one stopped player for takeStopped() or releases it. Every change
 * is announced on changed, which waitForRoom() and waitStopped() wait on. The destructor sets
 * ownerGone, and the thread then empties the queue and ends.
 */
#include "playback/vlc/vlc_retired_players.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

struct VlcRetiredPlayers::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<std::unique_ptr<VlcPlayerSlot>> queue;
    std::unique_ptr<VlcPlayerSlot> stopped; // one kept to be taken up again
    bool busy = false;                      // the thread is stopping one
    VlcPlayerSlot *busySlot = nullptr;      // that one
    std::chrono::steady_clock::time_point busySince;
    // reportStuck() compares jobs with reportedJob, so each stuck job is reported at most once.
    quint64 jobs = 0;        // players taken on by the thread
    quint64 reportedJob = 0; // the stuck one already reported
    bool ownerGone = false;
};

VlcRetiredPlayers::VlcRetiredPlayers() : m_shared(std::make_shared<Shared>())
{
    std::thread([shared = m_shared] {
        std::unique_lock<std::mutex> lock(shared->mutex);
        for (;;) {
            // Once ownerGone is set, the predicate holds while anything is queued, so the
            // remaining players are still stopped before the loop ends.
            shared->changed.wait(lock, [&] { return shared->ownerGone || !shared->queue.empty(); });
            if (shared->queue.empty())
                break; // the owner is gone and nothing is left
            std::unique_ptr<VlcPlayerSlot> slot = std::move(shared->queue.front());
            shared->queue.pop_front();
            shared->busy = true;
            shared->busySlot = slot.get();
            shared->busySince = std::chrono::steady_clock::now();
            ++shared->jobs;
            // Stopping can block for good, so the lock is released to let retire(), waiting() and
            // takeStopped() go on meanwhile.
            lock.unlock();
            libvlc_media_player_stop(slot->player.get());
            // The player holds on to its last media until it is given another.
            libvlc_media_player_set_media(slot->player.get(), nullptr);
            // The source goes only after the player has let its media go, so the media's reader
            // outlives any use of it.
            slot->source.reset();
            lock.lock();
            shared->busy = false;
            shared->busySlot = nullptr;
            // Only one slot is kept, only while the owner lives, and only a reusable one; any
            // other slot is released.
            if (!shared->ownerGone && !shared->stopped && slot->reusable) {
                shared->stopped = std::move(slot);
            } else {
                // Released without the lock: releasing waits for the player's threads.
                lock.unlock();
                slot.reset();
                lock.lock();
            }
            shared->changed.notify_all();
        }
        // The last reference to the kept player may be ours.
        std::unique_ptr<VlcPlayerSlot> kept = std::move(shared->stopped);
        lock.unlock();
    }).detach();
}

VlcRetiredPlayers::~VlcRetiredPlayers()
{
    std::unique_ptr<VlcPlayerSlot> kept;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->ownerGone = true;
        // The kept slot is moved out under the lock and freed as the destructor ends, outside the
        // lock.
        kept = std::move(m_shared->stopped);
    }
    m_shared->changed.notify_all();
    // kept is stopped already: releasing it only ends threads that have nothing to do.
}

std::unique_ptr<VlcPlayerSlot> VlcRetiredPlayers::retire(std::unique_ptr<VlcPlayerSlot> slot)
{
    reportStuck();
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // The player being stopped counts too. For example, 3 queued plus 1 busy reaches
        // kMaxWaiting (4), so the slot goes back to the caller.
        const int waiting = int(m_shared->queue.size()) + (m_shared->busy ? 1 : 0);
        if (waiting >= kMaxWaiting)
            return slot;
        slot->retired = true;
        m_shared->queue.push_back(std::move(slot));
    }
    m_shared->changed.notify_all();
    return nullptr;
}

std::unique_ptr<VlcPlayerSlot> VlcRetiredPlayers::takeStopped(quint32 keptWindow)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // A keptWindow of 0 skips this check.
    if (keptWindow != 0 && m_shared->stopped && m_shared->stopped->window == keptWindow)
        return nullptr;
    std::unique_ptr<VlcPlayerSlot> slot = std::move(m_shared->stopped);
    // Cleared when the slot is taken up again, so the player's sound callbacks act once more.
    if (slot)
        slot->retired = false;
    return slot;
}

int VlcRetiredPlayers::waiting() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return int(m_shared->queue.size()) + (m_shared->busy ? 1 : 0);
}

bool VlcRetiredPlayers::waitForRoom(std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    return m_shared->changed.wait_for(lock, limit, [&] {
        return int(m_shared->queue.size()) + (m_shared->busy ? 1 : 0) < kMaxWaiting;
    });
}

bool VlcRetiredPlayers::waitStopped(std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    return m_shared->changed.wait_for(lock, limit,
                                      [&] { return m_shared->queue.empty() && !m_shared->busy; });
}

void VlcRetiredPlayers::reportStuck()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // Example: busy for 5 s as job 7 with reportedJob at 6 prints once and sets reportedJob to 7.
    // Later calls stay silent until a new job starts.
    if (!m_shared->busy || m_shared->reportedJob == m_shared->jobs ||
        std::chrono::steady_clock::now() - m_shared->busySince < kStuck)
        return;
    m_shared->reportedJob = m_shared->jobs;
    std::fprintf(stderr,
                 "korvel: the media engine has not stopped a player for %lld s; it is "
                 "left to itself\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::steady_clock::now() - m_shared->busySince)
                                            .count()));
}
