// Endless play end to end: the playlist and the real engine (headless), wired as the main
// window wires them, moving on by itself at each end of stream.
#include <functional>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "playlist/module1.h"
#include "support/fakes.h"
#include "support/test_media.h"
#include "support/wait.h"

namespace {

constexpr int kTimeoutMs = 10000;

struct EndlessPlay : testing::Test {
    TestMediaFolder media;
    FakeListBox list;
    std::unique_ptr<VlcPlayerAssembly> parts;
    Player *player = nullptr;
    std::unique_ptr<Module1> module1;
    // What started, and the row selected at that moment.
    QStringList started;
    QList<int> selectedRows;
    QList<int> results;
    // Milliseconds from each end of stream to the next file playing.
    QList<qint64> gaps;
    QElapsedTimer sinceEnd;

    void SetUp() override
    {
        parts = std::make_unique<VlcPlayerAssembly>(VlcPlayerAssembly::Options{.headless = true});
        player = &parts->player();
        module1 = std::make_unique<Module1>(list, *player);
        list.module1 = module1.get();
        QObject::connect(player, &Player::endOfStream, [this](int result) {
            results << result;
            sinceEnd.start();
            module1->mediaEnded(result);
        });
        QObject::connect(player, &Player::started, [this] {
            if (sinceEnd.isValid())
                gaps << sinceEnd.elapsed();
            started << QFileInfo(player->nowPlaying()).fileName();
            selectedRows << list.selected;
        });
    }
};

TEST_F(EndlessPlay, PlaysEveryEntryThenStartsAgainAtTheFirst)
{
    for (const char *name : {"one", "two", "three"})
        module1->ListAddFile(media.make("mp3", name, 0.3));

    module1->ListNextFile();

    ASSERT_TRUE(waitUntil([this] { return started.size() >= 4; }, kTimeoutMs))
        << started.join(' ').toStdString();
    EXPECT_EQ(started.mid(0, 4), QStringList({"one.mp3", "two.mp3", "three.mp3", "one.mp3"}));
    EXPECT_EQ(selectedRows.mid(0, 4), QList<int>({0, 1, 2, 0}));
    EXPECT_EQ(results.mid(0, 3), QList<int>({0, 0, 0}));

    // Not an assertion: the figure is reported for the record.
    std::cout << "[ gap      ] end of stream to the next file playing (ms):";
    for (qint64 g : gaps)
        std::cout << ' ' << g;
    std::cout << std::endl;
}

TEST_F(EndlessPlay, VideoAndAudioAlternate)
{
    module1->ListAddFile(media.make("mpg", "film", 0.3));
    module1->ListAddFile(media.make("wma", "song", 0.3));
    QSignalSpy pictures(player, &Player::pictureChanged);

    module1->ListNextFile();

    ASSERT_TRUE(waitUntil([this] { return started.size() >= 3; }, kTimeoutMs));
    EXPECT_EQ(started.mid(0, 3), QStringList({"film.mpg", "song.wma", "film.mpg"}));
    EXPECT_GE(pictures.count(), 2) << "the picture came and went with the video";
    std::cout << "[ gap      ] video/audio, end of stream to next playing (ms):";
    for (qint64 g : gaps)
        std::cout << ' ' << g;
    std::cout << std::endl;
}

// A video after a video is opened ahead near the first one's end and taken up as it ends: it
// plays as any entry does, the picture staying up between the two. A sound file after a
// video is not opened ahead.
TEST_F(EndlessPlay, AVideoAfterAVideoIsTakenUpFromTheOneOpenedAhead)
{
    module1->ListAddFile(media.make("mkv", "first", 2.0));
    module1->ListAddFile(media.make("mpg", "second", 2.0));
    module1->ListAddFile(media.make("mp3", "third", 0.5));
    QList<bool> pictures;
    QObject::connect(player, &Player::pictureChanged, [&](bool on) { pictures << on; });

    module1->ListNextFile();

    ASSERT_TRUE(waitUntil([this] { return started.size() >= 4; }, 3 * kTimeoutMs))
        << started.join(' ').toStdString();
    EXPECT_EQ(started.mid(0, 4),
              QStringList({"first.mkv", "second.mpg", "third.mp3", "first.mkv"}));
    EXPECT_EQ(results.mid(0, 3), QList<int>({0, 0, 0}));
    EXPECT_EQ(parts->engine().aheadTakenUp(), 1) << "only the second was opened ahead";
    EXPECT_TRUE(waitUntil([&] { return pictures.size() >= 3; }, kTimeoutMs));
    EXPECT_EQ(pictures.mid(0, 3), QList<bool>({true, false, true}))
        << "the picture stays up from the first video into the second";
}

TEST_F(EndlessPlay, SkipsAnUnplayableEntryAndGoesOn)
{
    module1->ListAddFile(media.make("mp3", "one", 0.3));
    module1->ListAddFile(media.filePath("missing.mp3"));
    module1->ListAddFile(media.make("au", "three", 0.3));

    module1->ListNextFile();

    ASSERT_TRUE(waitUntil([this] { return started.size() >= 3; }, kTimeoutMs));
    EXPECT_EQ(started.mid(0, 3), QStringList({"one.mp3", "three.au", "one.mp3"}));
    EXPECT_EQ(results.mid(0, 3), QList<int>({0, 1, 0}));
}

TEST_F(EndlessPlay, APlaylistOfUnplayableFilesStopsAfterOneLap)
{
    module1->ListAddFile(media.filePath("missing.mp3"));
    module1->ListAddFile(media.writeFile("noise.mpg", TestMediaFolder::noise(20000)));
    module1->ListAddFile(media.writeFile("empty.wma", {}));

    module1->ListNextFile();

    ASSERT_TRUE(waitUntil([this] { return results.size() >= 3; }, kTimeoutMs));
    // Long enough for a fourth attempt to have come and gone if the lap guard failed.
    QTest::qWait(300);
    EXPECT_EQ(results, QList<int>({1, 1, 1}));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(list.selected, 2) << "the last entry tried stays selected";
    EXPECT_FALSE(player->message().isEmpty()) << "the last failure stays on show";
}

} // namespace
