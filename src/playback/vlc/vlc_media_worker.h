#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include "playback/media_engine_port.h"
#include "playback/vlc/vlc_handles.h"

/// Reads what a media listed and lets media go, on a thread of its own: a playlist's media
/// holds every item it listed (tens of thousands of media with their own lists), and copying
/// them out or freeing them takes the UI thread a second and more.
///
/// At most one reading waits: a newer one replaces it (it was for an item that has gone). At
/// most kMaxReleases media wait to be let go; beyond that one is let go on the caller's
/// thread, as it was before there was this thread. The thread outlives this object while it
/// works: nothing of the owner's is reached from it once the owner is gone.
class VlcMediaWorker {
public:
    static constexpr int kMaxReleases = 8;

    /// What a reading found, handed to the owner's thread with the numbers it was asked with.
    using Answer = std::function<void(quint64 generation, quint64 tag, const ItemEnd &end)>;

    /// Answers are called through owner's event loop, and dropped once owner is gone.
    VlcMediaWorker(QObject *owner, Answer answer);
    /// Never waits.
    ~VlcMediaWorker();
    VlcMediaWorker(const VlcMediaWorker &) = delete;
    VlcMediaWorker &operator=(const VlcMediaWorker &) = delete;

    /// Reads the addresses media listed, at most limit of them, and answers. Those
    /// that start with prefix (the address under which the engine read a list through our
    /// own reader) lose it: they are handed on relative, as the list wrote them. The media is
    /// let go on the thread afterwards.
    void read(VlcMediaPtr media, int limit, const QByteArray &prefix, quint64 generation,
              quint64 tag);
    /// Lets media go on the thread.
    void release(VlcMediaPtr media);

    /// The addresses media listed, as read() reads them; on any thread.
    static ItemEnd listedBy(libvlc_media_t *media, int limit, const QByteArray &prefix);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
