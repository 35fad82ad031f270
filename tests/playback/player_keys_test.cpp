/*
 * Table tests for playerKeyAction, which maps a key, its modifiers and whether the player is full
 * screen to an action kind and an amount. One suite lists the combinations the player takes: seeks
 * in milliseconds, volume in steps of 5, pause and mute. The other lists keys left to the list,
 * the splitter, the menus and Escape, which must yield a default-constructed action. Each case's
 * name is used for printing, so a failure points to the row.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "playback/player_keys.h"

namespace {

using A = PlayerKeyAction;

// One row: a name for printing, the key code, the modifiers, the full-screen flag and the action
// expected back.
struct KeyCase {
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool fullScreen;
    PlayerKeyAction expected;
};

// GoogleTest calls this to print a parameter, so a failing row shows its name rather than raw
// bytes.
void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlayerKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(PlayerKeys, MapToTheirActionAndLeaveTheOthersAlone)
{
    const KeyCase &c = GetParam();
    const PlayerKeyAction got = playerKeyAction(c.key, c.modifiers, c.fullScreen);
    EXPECT_EQ(got.kind, c.expected.kind);
    // Kind and amount are compared field by field, so PlayerKeyAction needs no equality operator.
    EXPECT_EQ(got.amount, c.expected.amount);
}

const Qt::KeyboardModifiers none = Qt::NoModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers alt = Qt::AltModifier;
// Keypad keys carry this flag. The rows combine it with other modifiers and expect the same action
// as without it, as with shift+right on the keypad.
const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

// Plain arrows act only at full screen: outside it, the other suite expects them to do nothing.
INSTANTIATE_TEST_SUITE_P(
    Player, PlayerKeys,
    testing::Values(
        KeyCase{"space pauses", Qt::Key_Space, none, false, {A::TogglePause, 0}},
        KeyCase{"shift+left back 5 s", Qt::Key_Left, shift, false, {A::Seek, -5000}},
        KeyCase{"shift+right on 5 s", Qt::Key_Right, shift, false, {A::Seek, 5000}},
        KeyCase{"ctrl+left back 30 s", Qt::Key_Left, ctrl, false, {A::Seek, -30000}},
        KeyCase{"ctrl+right on 30 s", Qt::Key_Right, ctrl, true, {A::Seek, 30000}},
        KeyCase{"keypad shift+right", Qt::Key_Right, shift | keypad, false, {A::Seek, 5000}},
        KeyCase{"ctrl+up louder", Qt::Key_Up, ctrl, false, {A::Volume, 5}},
        KeyCase{"ctrl+down softer", Qt::Key_Down, ctrl, false, {A::Volume, -5}},
        KeyCase{"plus louder", Qt::Key_Plus, none, false, {A::Volume, 5}},
        KeyCase{"shift plus louder", Qt::Key_Plus, shift, false, {A::Volume, 5}},
        KeyCase{"keypad minus softer", Qt::Key_Minus, keypad, false, {A::Volume, -5}},
        KeyCase{"m mutes", Qt::Key_M, none, false, {A::ToggleMute, 0}},
        // At full screen neither the list nor the splitter shows: the plain arrows are free.
        KeyCase{"full screen left", Qt::Key_Left, none, true, {A::Seek, -5000}},
        KeyCase{"full screen up", Qt::Key_Up, none, true, {A::Volume, 5}},
        KeyCase{"full screen down", Qt::Key_Down, keypad, true, {A::Volume, -5}}));

// Keys that belong to the list, its type-to-search, the splitter, the menus and Escape.
INSTANTIATE_TEST_SUITE_P(
    NotThePlayers, PlayerKeys,
    testing::Values(KeyCase{"list up", Qt::Key_Up, none, false, {}},
                    KeyCase{"list down", Qt::Key_Down, none, false, {}},
                    KeyCase{"splitter left", Qt::Key_Left, none, false, {}},
                    KeyCase{"splitter right", Qt::Key_Right, none, false, {}},
                    KeyCase{"page down", Qt::Key_PageDown, none, false, {}},
                    KeyCase{"enter", Qt::Key_Return, none, false, {}},
                    KeyCase{"escape", Qt::Key_Escape, none, true, {}},
                    KeyCase{"ctrl+m", Qt::Key_M, ctrl, false, {}},
                    KeyCase{"alt+left", Qt::Key_Left, alt, false, {}},
                    KeyCase{"ctrl+shift+right", Qt::Key_Right, ctrl | shift, false, {}},
                    KeyCase{"shift+space", Qt::Key_Space, shift, false, {}},
                    KeyCase{"ctrl+plus", Qt::Key_Plus, ctrl, false, {}},
                    KeyCase{"row number 9", Qt::Key_9, none, false, {}},
                    KeyCase{"row number 0", Qt::Key_0, none, false, {}},
                    KeyCase{"ctrl+p play", Qt::Key_P, ctrl, false, {}},
                    KeyCase{"ctrl+v volume", Qt::Key_V, ctrl, false, {}}));

} // namespace
