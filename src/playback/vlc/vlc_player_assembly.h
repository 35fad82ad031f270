#pragma once

#include <chrono>
#include <memory>

#include <QPointer>

#include "playback/entry_player.h"
#include "playback/qt/video_area.h"
#include "playback/vlc/vlc_engine.h"

class Player;

/// The player as a window holds it: the libVLC engine, the player's rules over it and the
/// area that shows it, made and taken down in the order each needs.
class VlcPlayerAssembly {
public:
    struct Options {
        /// Dummy audio and video outputs and no native window: for tests without a display.
        bool headless = false;
        /// As VlcEngine::Options.
        std::function<std::unique_ptr<PcmOutput>()> gaplessOutput = nullptr;
        std::function<VlcSharedInstance(const std::vector<QByteArray> &)> engineInstance = nullptr;
        /// As VlcEngine::Options.
        HttpReadLimits networkRead = {};
        /// How far one entry may reach (items, nesting, network wait).
        EntryPlayer::Limits limits = {};
        /// How long the controls stay at full screen after the pointer last moved.
        std::chrono::milliseconds controlsIdle = FullScreenControls::kDefaultIdle;
    };

    /// The area becomes a child of parent; without one, the assembly owns it.
    explicit VlcPlayerAssembly(const Options &options, QWidget *parent = nullptr);
    ~VlcPlayerAssembly();

    Player &player() { return *m_player; }
    const Player &player() const { return *m_player; }
    VideoArea *area() const { return m_area; }
    VlcEngine &engine() { return *m_engine; }

    /// Stops the engine for good, before the window it draws into goes.
    void shutDown();

private:
    std::unique_ptr<VlcEngine> m_engine;
    std::unique_ptr<Player> m_player;
    QPointer<VideoArea> m_area;
    bool m_ownsArea = false;
};
