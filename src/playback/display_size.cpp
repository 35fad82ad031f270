/*
 * Maps the display-size menu items and drop-down captions to DisplaySize values through
 * displaySizeForMenuIndex, so one position picks one size wherever it is chosen. It also applies
 * those choices to the player and places the logo in the picture area. Only sizeTypeClick moves
 * the menu's check marks.
 */
#include "playback/display_size.h"

std::optional<DisplaySize> displaySizeForMenuIndex(int index)
{
    // Index 0, and anything above 4, gives no size.
    switch (index) {
    case 1:
        return DisplaySize::Half;
    case 2:
        return DisplaySize::Default;
    case 3:
        return DisplaySize::Double;
    case 4:
        return DisplaySize::FullScreen;
    default:
        return std::nullopt;
    }
}

double scaleForDisplaySize(DisplaySize size)
{
    switch (size) {
    case DisplaySize::Half:
        return 0.5;
    case DisplaySize::Double:
        return 2.0;
    case DisplaySize::FullScreen:
        return 0.0;
    case DisplaySize::Default:
        break;
    }
    // Default breaks out of the switch and takes this scale.
    return 1.0;
}

QRect standInPlace(const QSize &image, const QRect &room)
{
    if (image.isEmpty() || room.isEmpty())
        return {};
    // If boundedTo changes nothing, the image fits both ways and keeps its size. For example,
    // 200x100 in a 150x300 room bounds to 150x100 and is then scaled to 150x75.
    const QSize size = image.boundedTo(room.size()) == image
                           ? image
                           : image.scaled(room.size(), Qt::KeepAspectRatio);
    // Scaling a very thin image down can round one side to zero.
    if (size.isEmpty())
        return {};
    QRect place(QPoint(0, 0), size);
    // Centres the rectangle on the room, including a room that does not start at the origin.
    place.moveCenter(room.center());
    return place;
}

// Text that is not an entry makes indexOf return -1, giving index 0 and so no size.
std::optional<DisplaySize> displaySizeForEntryText(const QString &text)
{
    // The entries stand in the order of the menu items: entry i is item i + 1.
    return displaySizeForMenuIndex(static_cast<int>(displaySizeEntries().indexOf(text)) + 1);
}

const QStringList &displaySizeEntries()
{
    static const QStringList entries{QStringLiteral("50%"), QStringLiteral("100%"),
                                     QStringLiteral("200%"), QStringLiteral("フルスクリーン")};
    return entries;
}

void sizeTypeClick(int index, MediaPlayerPort &player, SizeMenuPort &menu)
{
    // All marks are cleared before anything can fail, so a failing setDisplaySize, or an index
    // outside 1 to 4, leaves no item marked.
    for (int item = 1; item <= 4; ++item)
        menu.setChecked(item, false);
    const std::optional<DisplaySize> size = displaySizeForMenuIndex(index);
    if (!size)
        return;
    player.setDisplaySize(*size);
    menu.setChecked(index, true);
}

void toolbar2ButtonMenuClick(const QString &entryText, MediaPlayerPort &player)
{
    if (const std::optional<DisplaySize> size = displaySizeForEntryText(entryText))
        player.setDisplaySize(*size);
}

void pictureDoubleClick(MediaPlayerPort &player)
{
    // Entry 1 is "100%" and entry 3 is "フルスクリーン": from full screen this goes to 100 %, from any
    // other size to full screen.
    toolbar2ButtonMenuClick(
        displaySizeEntries().at(player.displaySize() == DisplaySize::FullScreen ? 1 : 3), player);
}

void form1KeyDown(int keyCode, int /*shift*/, MediaPlayerPort &player,
                  const std::function<void()> &unloadForm1)
{
    // Any other key, whatever the shift state, does nothing.
    if (keyCode != kKeyCodeEscape)
        return;
    // Full screen goes back to Default. Only when the size is already not full screen is the
    // window unloaded, and then only if a function was given.
    if (player.displaySize() == DisplaySize::FullScreen)
        player.setDisplaySize(DisplaySize::Default);
    else if (unloadForm1)
        unloadForm1();
}
