#include "playback/display_size.h"

#include "playback/media_player_port.h"

int displaySizeForMenuIndex(int index)
{
    switch (index) {
    case 1:
        return 1;
    case 2:
        return 0;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return -1;
    }
}

int displaySizeForEntryText(const QString &text)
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
    for (int item = 1; item <= 4; ++item)
        menu.setChecked(item, false);
    const int size = displaySizeForMenuIndex(index);
    if (size < 0)
        return;
    player.setDisplaySize(size);
    menu.setChecked(index, true);
}

void toolbar2ButtonMenuClick(const QString &entryText, MediaPlayerPort &player)
{
    const int size = displaySizeForEntryText(entryText);
    if (size >= 0)
        player.setDisplaySize(size);
}

void pictureDoubleClick(MediaPlayerPort &player)
{
    toolbar2ButtonMenuClick(displaySizeEntries().at(player.displaySize() == 3 ? 1 : 3), player);
}

void form1KeyDown(int keyCode, int /*shift*/, MediaPlayerPort &player,
                  const std::function<void()> &unloadForm1)
{
    if (keyCode != kKeyCodeEscape)
        return;
    if (player.displaySize() == 3)
        player.setDisplaySize(0);
    else if (unloadForm1)
        unloadForm1();
}
