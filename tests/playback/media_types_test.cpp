#include <gtest/gtest.h>

#include "playback/media_types.h"

TEST(SoundOnlyFile, ByTheExtensionOfTheNameAlone)
{
    const struct {
        const char *path;
        bool soundOnly;
    } cases[] = {
        {"/music/a.mp3", true},         {"/music/B.WMA", true},
        {"/music/c.Aiff", true},        {"/music/tune.rmi", true},
        {"/video/clip.mpg", false},     {"/video/clip.asf", false},
        {"/video/clip.rm", false},      {"/lists/list.asx", false},
        {"/music.mp3/readme", false},   {"/music/no extension", false},
        {"/music/song.mp3.avi", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSoundOnlyFile(QString::fromUtf8(c.path)), c.soundOnly) << c.path;
    EXPECT_TRUE(isPlaylistFile(QStringLiteral("/lists/List.ASX")));
    EXPECT_TRUE(isPlaylistFile(QStringLiteral("/lists/a.ram")));
    EXPECT_FALSE(isPlaylistFile(QStringLiteral("/lists/a.rm")));
}
