/*
 * Maps a key and the modifiers held with it to the player action it stands for, or to None so the
 * key goes on to the focused control. Space and M act only with no modifier held. The arrow keys
 * need Shift or Ctrl outside full screen, and the keypad flag never counts as held.
 */
#include "playback/player_keys.h"

PlayerKeyAction playerKeyAction(int key, Qt::KeyboardModifiers modifiers, bool fullScreen)
{
    using A = PlayerKeyAction;
    // The keypad's own keys (+, -, arrows) count as the main ones.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool plain = held == Qt::NoModifier;
    switch (key) {
    case Qt::Key_Space:
        return plain ? A{A::TogglePause, 0} : A{};
    case Qt::Key_M:
        return plain ? A{A::ToggleMute, 0} : A{};
    case Qt::Key_Plus:
    case Qt::Key_Minus: {
        // "+" takes Shift on many layouts.
        if (!plain && held != Qt::ShiftModifier)
            return {};
        // Shift alone passes as well: Shift with "+" gives Volume +5, while Ctrl with "+" gives
        // None.
        return {A::Volume, key == Qt::Key_Plus ? kVolumeStep : -kVolumeStep};
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int sign = key == Qt::Key_Right ? 1 : -1;
        // Shift with Right gives Seek +5000. Plain Right gives the same only at full screen;
        // otherwise, with nothing else held, it falls through to None.
        if (held == Qt::ShiftModifier || (plain && fullScreen))
            return {A::Seek, sign * kShortSeekMs};
        if (held == Qt::ControlModifier)
            return {A::Seek, sign * kLongSeekMs};
        return {};
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (held == Qt::ControlModifier || (plain && fullScreen))
            return {A::Volume, key == Qt::Key_Up ? kVolumeStep : -kVolumeStep};
        return {};
    }
    default:
        return {};
    }
}
