#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QSize>

#include "playback/media_engine_port.h"
#include "playback/vlc/vlc_handles.h"

/// Reads what a media listed and lets media go, on a thread of its own: a playlist's media
/// holds every item it listed (tens of thousands of media with their own lists), and copying
/// them out or freeing them takes the UI thread a second and more. Reads a file's start for its
/// picture size there too: the file may be slow to answer.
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

    /// What is done to a reading on the thread before it is answered; may be empty.
    using Adjust = std::function<void(ItemEnd &end)>;

    /// Reads the addresses media listed, at most limit of them, adjusts them (a list read
    /// through our own reader has its items resolved as it spells them) and answers. The
    /// media is let go on the thread afterwards.
    void read(VlcMediaPtr media, int limit, Adjust adjust, quint64 generation, quint64 tag);
    /// Lets media go on the thread.
    void release(VlcMediaPtr media);

    /// The picture size a file's start tells, handed to the owner's thread with the number it
    /// was asked with; empty where it tells none.
    using SizeAnswer = std::function<void(quint64 generation, const QSize &size)>;
    void setSizeAnswer(SizeAnswer answer);
    /// Reads the MPEG video picture size the start of the file at `path` tells (its first
    /// kMpegHeaderSearchBytes) and answers. A newer one replaces one waiting.
    void readPictureSize(const QByteArray &path, quint64 generation);

    /// The addresses media listed, as read() reads them; on any thread.
    static ItemEnd listedBy(libvlc_media_t *media, int limit);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
