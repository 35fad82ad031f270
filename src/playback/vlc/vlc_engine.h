#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QObject>
#include <QTimer>

#include "playback/ffmpeg/ffmpeg_sound_decoder.h"
#include "playback/gapless_audio.h"
#include "playback/media_engine_port.h"
#include "playback/qt/http_reading.h"
#include "playback/vlc/vlc_handles.h"
#include "playback/vlc/vlc_media_worker.h"
#include "playback/vlc/vlc_retired_players.h"
#include "playback/vlc/vlc_video_windows.h"

struct NetworkSource;

/// The media engine: libVLC, one item at a time, drawing video into a native window it is
/// handed and sending the sound of sound-only files to our own stream; for the items the
/// player routes to SoundRoute::Decoder, FFmpeg's decoder in libVLC's place. It carries out
/// what the player asks and reports what the engine does, on the UI thread; it decides
/// nothing.
class VlcEngine : public QObject, public MediaEnginePort {
    Q_OBJECT
public:
    struct Options {
        /// Dummy audio and video outputs and no native window: for tests without a display.
        bool headless = false;
        /// The native window video is drawn into; unset (or giving 0) draws nothing.
        std::function<quintptr()> videoWindow = nullptr;
        /// Called when the engine leaves a frame behind in that window (its video output
        /// closed): the window paints itself over.
        std::function<void()> clearVideo = nullptr;
        /// Where sound-only files play, one running straight on into the next. Unset: the
        /// desktop's sound server (none when headless). A factory that gives null, or an
        /// output that fails, leaves every file to the engine's own sound output.
        std::function<std::unique_ptr<PcmOutput>()> gaplessOutput = nullptr;
        /// Makes the engine instance from its start options. Unset: the process's shared
        /// instance. Tests make it fail to see the player say so.
        std::function<VlcSharedInstance(const std::vector<QByteArray> &)> engineInstance = nullptr;
        /// Makes the engine's media for an item in place of our own readers. Unset: ours.
        /// Tests hand the engine an input that holds its thread, which ours never do.
        std::function<libvlc_media_t *(libvlc_instance_t *, const MediaAddress &)> mediaFor =
            nullptr;
        /// How our reader of http and https items reads ahead and how long it waits.
        HttpReadLimits networkRead = {};
    };

    explicit VlcEngine(const Options &options, QObject *parent = nullptr);
    ~VlcEngine() override;

    /// Stops for good and lets the engine's player go: nothing is reported or drawn after.
    void shutDown();

    void setListener(MediaEngineListener *listener) override { m_listener = listener; }
    void prepare() override;
    bool open(const MediaAddress &item, SoundRoute route, bool startNow, qint64 startAtMs) override;
    bool play() override;
    void stop() override;
    void holdPicture(bool hold) override;
    void setPaused(bool paused) override;
    bool canPause() const override;
    bool openAhead(const MediaAddress &item) override;
    bool takeUpAhead() override;
    void dropAhead() override;
    qint64 timeMs() const override;
    qint64 lengthMs() const override;
    bool isSeekable() const override;
    void setTimeMs(qint64 timeMs) override;
    void setPosition(double position) override;
    void setVolume(int volume, bool muted) override;
    void setScale(double scale) override;
    QSize videoSize() const override;
    SoundServer soundServer() override;
    void askSoundServer() override;
    bool hasSoundCard() const override;
    OutputSwitch setSoundOutput(SoundOutput output) override;
    void setListLimit(int limit) override { m_listLimit = limit; }
    void readListed(quint64 tag) override;
    EngineEvidence evidence() const override;
    bool streamReady() const override;
    bool streamConnected() const override;
    std::chrono::milliseconds streamPending() const override;
    void discardStream() override;
    void reconnectStream() override;

    /// Items opened ahead and taken up since the engine was made; for tests.
    int aheadTakenUp() const { return m_aheadTakenUp; }
    /// Players handed over to be stopped and not stopped yet.
    int playersStopping() const { return m_retired.waiting(); }
    /// Waits at most `limit` until they are stopped; for tests.
    bool waitPlayersStopped(std::chrono::milliseconds limit) const
    {
        return m_retired.waitStopped(limit);
    }

private:
    // Output switches under way, each on a thread of its own that may outlive the engine, and
    // the engine to tell how each went.
    struct Switching {
        std::mutex mutex;
        VlcEngine *engine = nullptr;
        int running = 0;
        quint64 last = 0; // the number of the last switch begun
    };

    // The sound server's last answer, and the engine to tell: the asking thread may finish after
    // the engine is gone.
    struct SoundAsk {
        std::mutex mutex;
        VlcEngine *engine = nullptr;
        bool asking = false;
        SoundServer last = SoundServer::Unknown;
    };

    // Data copied out of an engine event on the engine's thread.
    struct Event {
        quint64 generation;
        int type;
        qint64 value;
        bool ahead = false; // of the player opened ahead, numbered as it is
    };

    static void onEngineEvent(const libvlc_event_t *event, void *opaque);
    // The engine's sound of sound-only files, handed to our own stream on its decoder thread.
    static void streamPlay(void *opaque, const void *samples, unsigned count, int64_t pts);
    static void streamPause(void *opaque, int64_t pts);
    static void streamResume(void *opaque, int64_t pts);
    static void streamVolume(void *opaque, float volume, bool muted);
    static void streamFlush(void *opaque, int64_t pts);
    static void streamDrain(void *opaque);
    void handleEvent(const Event &event);
    void deliver(const Event &event);
    void aheadEvent(const Event &event);
    void replayAhead(quint64 taken);
    void startAhead();
    void addDecoderOption(libvlc_media_t *media) const;
    void readPictureSize(const QByteArray &path);
    bool switchOutputAway(VlcPlayerSlot &slot, const QByteArray &name);
    // Posts an event of the item numbered generation from any thread to the UI thread.
    void postEvent(const Event &event);
    void openDecoder();
    void stopDecoder();
    void applyDecoderVolume();
    libvlc_media_player_t *player();
    std::unique_ptr<VlcPlayerSlot> makeSlot(bool shown = true);
    void retireSlot();
    void retire(std::unique_ptr<VlcPlayerSlot> slot);
    void leaveSwitching();
    void outputSwitched(quint64 id, const QByteArray &name, bool opened);
    void routeToStream();
    void clearVideo();
    void abortNetwork();
    void letMediaGo();
    void postListed(quint64 generation, quint64 tag);
    bool beginItem(bool startNow);

    const Options m_options;
    MediaEngineListener *m_listener = nullptr;
    // Set with the engine's options: decoding on a graphics card is not tried.
    bool m_noHardwareDecoding = false;
    bool m_shutDown = false;
    int m_listLimit = 0;
    double m_scale = 1.0;
    // Counted for the item that plays.
    qint64 m_length = 0;
    bool m_clockMoved = false;
    bool m_videoFound = false;
    int m_videoOutputs = 0; // the item's video outputs, as last reported
    QSize m_readSize;       // the item's picture size as its file's start tells it
    std::atomic<quint64> m_streamFrames{0};

    // Declared in this order so that each is released after everything that reaches it: the
    // engine instance last, our stream after the player whose callbacks feed it.
    VlcSharedInstance m_instance;
    // Sound-only files play through our own stream; null when there is none to play to.
    std::unique_ptr<GaplessAudio> m_gapless;
    // Players stopped away from the UI thread; one comes back to be used again.
    VlcRetiredPlayers m_retired;
    // The player in use; null after a stop until the next item needs one.
    std::unique_ptr<VlcPlayerSlot> m_slot;
    // One that could not be handed over (too many wait to be stopped): paused, silent, and
    // handed over as soon as there is room. No new player is made while it waits.
    std::unique_ptr<VlcPlayerSlot> m_held;
    // The windows the players draw into; null when nothing is drawn.
    std::unique_ptr<VlcVideoWindows> m_videoWindows;
    VlcMediaPtr m_current; // what the engine plays now
    // Reads what m_current listed, and lets media go, away from the UI thread.
    VlcMediaWorker m_mediaWorker;
    // Asking the sound server, on a thread of its own that may outlive the engine.
    std::shared_ptr<SoundAsk> m_soundAsk;
    // Switches of the engine's own output, away from the UI thread.
    std::shared_ptr<Switching> m_switching;
    // What an http or https item reads through; the engine's thread reads it until stop.
    std::shared_ptr<NetworkSource> m_source;
    // The item our own decoder plays (SoundRoute::Decoder), after our stream it feeds. Set up
    // by open(), started by play().
    std::unique_ptr<FfmpegSoundDecoder> m_decoder;
    bool m_decoding = false; // the item opened last goes to m_decoder
    QByteArray m_decoderPath;
    qint64 m_decoderStartMs = 0;
    bool m_decoderPaused = false;
    // The level last asked for (0 to 100), for our decoder's sound.
    int m_volume = 100;
    bool m_muted = false;
    // The decoder's clock, told as often as the engine tells its own.
    QTimer m_decoderClock;
    // Every open and stop gets a new number; events of an earlier item are dropped.
    std::atomic<quint64> m_generation{0};

    // The item opened ahead, on a player of its own, held at its first picture until it is
    // taken up or let go; what it reported meanwhile, to be told once it is taken up.
    std::unique_ptr<VlcPlayerSlot> m_ahead;
    VlcMediaPtr m_aheadMedia;
    QByteArray m_aheadPath; // the file it opened
    std::vector<Event> m_aheadEvents;
    // Read by the engine's threads: which player's reports are the ahead one's, and the number
    // they carry (each open ahead gets a new one).
    std::atomic<libvlc_media_player_t *> m_aheadPlayer{nullptr};
    std::atomic<quint64> m_aheadGeneration{0};
    // The number of the ahead item taken up last and the item's own number then: a report it
    // made just before it was taken up is the item's. Its reports kept are told from the event
    // loop, those still on their way joining them until then (replaying).
    quint64 m_takenAhead = 0;
    quint64 m_takenAs = 0;
    bool m_replaying = false;
    int m_aheadTakenUp = 0;
};
