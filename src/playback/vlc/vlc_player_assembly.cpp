#include "playback/vlc/vlc_player_assembly.h"

#include <QGuiApplication>

#include "playback/player.h"

VlcPlayerAssembly::VlcPlayerAssembly(const Options &options, QWidget *parent)
{
    // Video is drawn into a native X window: on X11 only (XWayland on a Wayland desktop).
    const bool nativeVideo =
        !options.headless && QGuiApplication::platformName() == QLatin1String("xcb");

    VlcEngine::Options engine;
    engine.headless = options.headless;
    engine.gaplessOutput = options.gaplessOutput;
    engine.engineInstance = options.engineInstance;
    engine.networkRead = options.networkRead;
    engine.videoWindow = [this] { return m_area ? m_area->videoWindow() : quintptr(0); };
    engine.clearVideo = [this] {
        if (m_area)
            m_area->clearVideo();
    };
    m_engine = std::make_unique<VlcEngine>(engine);

    Player::Options rules;
    rules.silent = options.headless;
    rules.limits = options.limits;
    // The engine is made once the playlist has a file, so that the file the user then picks
    // starts without making it first (tens of milliseconds) or asking the sound server whether
    // it answers; an idle window without files holds neither (libVLC, its plug-in cache, the
    // MIDI synthesiser's libraries, the sound server's connection: megabytes).
    rules.warmUp = nativeVideo;
    m_player = std::make_unique<Player>(*m_engine, rules);

    m_area = new VideoArea(*m_player, {nativeVideo, options.controlsIdle}, parent);
    m_ownsArea = parent == nullptr;
}

VlcPlayerAssembly::~VlcPlayerAssembly()
{
    shutDown();
    if (m_ownsArea)
        delete m_area.data();
    m_player.reset();
    m_engine.reset();
}

void VlcPlayerAssembly::shutDown()
{
    m_engine->shutDown();
}
