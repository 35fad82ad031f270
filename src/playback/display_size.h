#pragma once

#include <functional>
#include <optional>

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "playback/media_player_port.h"

/// The check marks of the four `size_type` menu items ("50%", "100%", "200%",
/// "フルスクリーン", indexes 1 to 4).
class SizeMenuPort {
public:
    virtual ~SizeMenuPort() = default;

    /// Sets or removes the check mark of item index (1 to 4). Throws PlatformError when the
    /// menu cannot do it.
    virtual void setChecked(int index, bool checked) = 0;
};

/// The key code of Escape as the window's key handling receives it.
inline constexpr int kKeyCodeEscape = 27;

/// The display size that `size_type` item index chooses; none for an index outside 1 to 4.
/// Not index - 1: the menu lists 50 % before 100 %.
std::optional<DisplaySize> displaySizeForMenuIndex(int index);

/// The display size that a drop-down entry of "表示サイズ" chooses by its exact text; none
/// when the text is none of the four.
std::optional<DisplaySize> displaySizeForEntryText(const QString &text);

/// The scale the engine shows the picture at for size: 0 fits it to the window, so that
/// full screen shows the whole video on the screen.
double scaleForDisplaySize(DisplaySize size);

/// Where an image that stands in for the picture (the logo) goes in room: centred, at its own
/// size where it fits, else scaled down until it fits whole, its aspect kept. Never larger
/// than its own size (it would blur), never cut. Empty when either has no area.
QRect standInPlace(const QSize &image, const QRect &room);

/// The captions of the size_type items 1 to 4 and, in the same order, the entries of the
/// display-size drop-down.
const QStringList &displaySizeEntries();

/// Click of a `size_type` item: removes all four marks, sets the size, then marks the item.
/// A failure goes to the caller and leaves the later steps undone (so no item is marked).
void sizeTypeClick(int index, MediaPlayerPort &player, SizeMenuPort &menu);

/// ButtonMenuClick of Toolbar2: sets the size named by the entry's text; the menu's marks
/// keep showing the last size chosen from the menu. A failure goes to the caller.
void toolbar2ButtonMenuClick(const QString &entryText, MediaPlayerPort &player);

/// A double-click on the picture: full screen, and from full screen back to 100%, through the
/// drop-down's path, so the menu's marks stay as they are. A failure goes to the caller.
void pictureDoubleClick(MediaPlayerPort &player);

/// KeyDown of Form1. Escape leaves full screen for the default size, or otherwise unloads
/// the window through unloadForm1; the shift state plays no part. A failing read or write of
/// the size goes to the caller and nothing else happens.
void form1KeyDown(int keyCode, int shift, MediaPlayerPort &player,
                  const std::function<void()> &unloadForm1);
