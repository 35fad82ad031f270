/*
 * Runs engine work on one detached thread instead of the caller's: listing a media's playlist
 * items, reading an MPEG picture size from a file, and releasing media handles. Callers leave at
 * most one pending reading and one pending sizing in the shared state, each new one replacing the
 * last, plus a bounded queue of releases. The thread takes each job under the mutex and does the
 * work with the mutex unlocked. Results go back as queued calls on the owner's thread, carrying
 * the caller's generation so stale ones can be told apart.
 */
#include "playback/vlc/vlc_media_worker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <QMetaObject>

#include "playback/mpeg_video_header.h"

struct VlcMediaWorker::Shared {
    struct Reading {
        VlcMediaPtr media;
        int limit = 0;
        Adjust adjust;
        quint64 generation = 0;
        quint64 tag = 0;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Reading> reading;
    struct Sizing {
        QByteArray path;
        quint64 generation = 0;
    };
    std::optional<Sizing> sizing;
    SizeAnswer sizeAnswer;
    std::deque<VlcMediaPtr> releases;
    // Null once the owner is gone; answers are posted under the mutex, so never to a
    // destroyed owner (one queued when it goes is dropped with it).
    QObject *owner = nullptr;
    Answer answer;
    bool ownerGone = false;
};

VlcMediaWorker::VlcMediaWorker(QObject *owner, Answer answer) : m_shared(std::make_shared<Shared>())
{
    m_shared->owner = owner;
    m_shared->answer = std::move(answer);
    // Detached, not joined: the lambda's own copy of the shared pointer keeps the state alive
    // until the loop breaks, even after the worker is destroyed.
    std::thread([shared = m_shared] {
        std::unique_lock<std::mutex> lock(shared->mutex);
        for (;;) {
            shared->changed.wait(lock, [&] {
                return shared->ownerGone || shared->reading || shared->sizing ||
                       !shared->releases.empty();
            });
            // Sizing is checked first, so a pending size request goes before a pending reading or
            // release; each pass does one job and goes back to the wait.
            if (shared->sizing) {
                Shared::Sizing job = std::move(*shared->sizing);
                shared->sizing.reset();
                // A size asked for by an owner that is gone is dropped without reading the file.
                if (shared->ownerGone)
                    continue;
                lock.unlock();
                const QSize size = mpegVideoPictureSizeOfFile(job.path);
                lock.lock();
                // The size answer is looked up when posting, so whatever setSizeAnswer last set is
                // what gets called; with none set, the size is thrown away.
                if (shared->owner && shared->sizeAnswer) {
                    QMetaObject::invokeMethod(
                        shared->owner,
                        [answer = shared->sizeAnswer, generation = job.generation, size] {
                            answer(generation, size);
                        },
                        Qt::QueuedConnection);
                }
                continue;
            }
            if (shared->reading) {
                Shared::Reading job = std::move(*shared->reading);
                shared->reading.reset();
                // Once the owner is gone the item is not listed, but its media is still let go
                // here, off the owner's thread.
                const bool wanted = !shared->ownerGone;
                lock.unlock();
                ItemEnd end;
                if (wanted) {
                    end = listedBy(job.media.get(), job.limit);
                    if (job.adjust)
                        job.adjust(end);
                }
                // Let go before relocking, so releasing the media does not hold the mutex.
                job.media.reset();
                lock.lock();
                if (shared->owner) {
                    QMetaObject::invokeMethod(
                        shared->owner,
                        [answer = shared->answer, generation = job.generation, tag = job.tag, end] {
                            answer(generation, tag, end);
                        },
                        Qt::QueuedConnection);
                }
                continue;
            }
            if (!shared->releases.empty()) {
                VlcMediaPtr media = std::move(shared->releases.front());
                shared->releases.pop_front();
                lock.unlock();
                media.reset();
                lock.lock();
                continue;
            }
            // Reached only when the wait ended with ownerGone set and no job left in any queue.
            break; // the owner is gone and nothing is left
        }
    }).detach();
}

// Does not wait for the thread: a job in progress finishes without its answer being posted, and
// queued releases still run.
VlcMediaWorker::~VlcMediaWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->ownerGone = true;
        m_shared->owner = nullptr;
    }
    m_shared->changed.notify_all();
}

void VlcMediaWorker::read(VlcMediaPtr media, int limit, Adjust adjust, quint64 generation,
                          quint64 tag)
{
    std::optional<Shared::Reading> replaced;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // A reading still pending is replaced and never answered; only the newest generation and
        // tag are heard back.
        replaced = std::move(m_shared->reading);
        m_shared->reading =
            Shared::Reading{std::move(media), limit, std::move(adjust), generation, tag};
        // The media of the reading replaced goes with the others.
        if (replaced && m_shared->releases.size() < std::size_t(kMaxReleases)) {
            // With the queue full, replaced keeps the media, which is then let go on this thread
            // when the function returns.
            m_shared->releases.push_back(std::move(replaced->media));
            replaced.reset();
        }
    }
    m_shared->changed.notify_all();
}

void VlcMediaWorker::release(VlcMediaPtr media)
{
    if (!media)
        return;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_shared->releases.size() >= std::size_t(kMaxReleases))
            return; // let go here, as media goes out of scope
        m_shared->releases.push_back(std::move(media));
    }
    m_shared->changed.notify_all();
}

void VlcMediaWorker::setSizeAnswer(SizeAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->sizeAnswer = std::move(answer);
}

void VlcMediaWorker::readPictureSize(const QByteArray &path, quint64 generation)
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // A later request overwrites one not yet taken, so only the newest generation gets an
        // answer.
        m_shared->sizing = Shared::Sizing{path, generation};
    }
    m_shared->changed.notify_all();
}

ItemEnd VlcMediaWorker::listedBy(libvlc_media_t *media, int limit)
{
    ItemEnd end;
    if (!media)
        return end;
    VlcMediaListPtr subItems(libvlc_media_subitems(media));
    if (!subItems)
        return end;
    libvlc_media_list_lock(subItems.get());
    end.listedTotal = libvlc_media_list_count(subItems.get());
    // Counts every item but reads at most limit: 10 items with a limit of 3 give listedTotal 10
    // and three entries.
    const int read = std::min(end.listedTotal, limit);
    end.listed.reserve(read);
    for (int i = 0; i < read; ++i) {
        libvlc_media_t *sub = libvlc_media_list_item_at_index(subItems.get(), i);
        // A missing item is skipped, so listed can hold fewer entries than were read.
        if (!sub)
            continue;
        char *mrl = libvlc_media_get_mrl(sub);
        end.listed.push_back(QByteArray(mrl ? mrl : ""));
        libvlc_free(mrl);
        libvlc_media_release(sub);
    }
    libvlc_media_list_unlock(subItems.get());
    return end;
}
