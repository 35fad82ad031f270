#pragma once

#include <Qt>

/// What a key pressed over the playlist or the player does to the media that plays.
struct PlayerKeyAction {
    enum Kind {
        None,        ///< not a player key: the key goes on to the control that has the focus
        TogglePause, ///< pause, play on, or start a stopped file
        Seek,        ///< amount: milliseconds to move, back when negative
        Volume,      ///< amount: volume steps (0 to 100) to add, down when negative
        ToggleMute,
    };
    Kind kind = None;
    int amount = 0;

    friend bool operator==(const PlayerKeyAction &, const PlayerKeyAction &) = default;
};

/// Short and long jumps, and the volume step, as the common players have them.
inline constexpr int kShortSeekMs = 5000;
inline constexpr int kLongSeekMs = 30000;
inline constexpr int kVolumeStep = 5;

/// The player key for key with modifiers held. The plain arrow keys belong to the list and
/// the splitter, so outside full screen only their Shift and Ctrl forms seek and change the
/// volume; at full screen, where neither is shown, the plain arrows do it too.
PlayerKeyAction playerKeyAction(int key, Qt::KeyboardModifiers modifiers, bool fullScreen);
