// The player, as the window makes it (its own stream and the engine's output chosen from
// what answers), against a sound server of its own that stops answering or goes away: the
// window keeps answering, the file plays on, and gapless play comes back with the server.
// Skipped when pulseaudio cannot be started here.
#include <chrono>
#include <cstdio>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/private_pulse.h"
#include "support/test_media.h"
#include "support/widget_probes.h"

namespace {

// Measures the longest time the event loop did not turn while `run` waits on it.
struct StallWatch {
    QElapsedTimer sinceTick;
    qint64 longestMs = 0;
    QTimer tick;
    StallWatch()
    {
        QObject::connect(&tick, &QTimer::timeout,
                         [this] { longestMs = std::max(longestMs, sinceTick.restart()); });
        sinceTick.start();
        tick.start(10);
    }
};

struct PlayerSoundServer : testing::Test {
    PrivatePulse pulse;
    TestMediaFolder media;

    void SetUp() override
    {
        if (!pulse.start())
            GTEST_SKIP() << "pulseaudio could not be started here";
    }
};

TEST_F(PlayerSoundServer, AStoppedServerNeverHoldsTheWindowAndTheFileStillEnds)
{
    const QString song = media.make(QStringLiteral("mp3"), QStringLiteral("song"), 1.0);
    pulse.freeze();
    StallWatch watch;
    {
        VlcPlayerAssembly parts(VlcPlayerAssembly::Options{});
        Player &player = parts.player();
        QSignalSpy ends(&player, &Player::endOfStream);
        player.setFileName(song);
        ASSERT_TRUE(ends.wait(scaled(20000))) << "the file never ended";
        EXPECT_EQ(ends.at(0).at(0).toInt(), 0);
        // Not a failure of the file: a note in the player area that nothing can be heard.
        EXPECT_TRUE(player.message().isEmpty());
        const auto *label = parts.area()->findChild<QLabel *>(QStringLiteral("messageLabel"));
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->text().contains(QStringLiteral("音を出せません")))
            << label->text().toStdString();
        // A second entry while the server is still stopped.
        player.setFileName(song);
        ASSERT_TRUE(ends.wait(scaled(20000)));
    } // and the player goes, with the server still stopped
    QTest::qWait(50);
    EXPECT_LT(watch.longestMs, scaled(1000)) << "the window stopped answering";
    pulse.thaw();
}

// The server answers, then stops just before a video needs the engine's own output: opening
// that output would wait for it for half a minute, on a thread of its own. The play command
// returns at once, the video plays silent on another player and ends, with the note.
TEST_F(PlayerSoundServer, AnOutputStuckInOpeningNeverHoldsTheWindowTheVideoPlaysSilent)
{
    const QString song = media.make(QStringLiteral("mp3"), QStringLiteral("song"), 0.5);
    const QString clip = media.make(QStringLiteral("mpg"), QStringLiteral("clip"), 1.0);
    VlcPlayerAssembly parts(VlcPlayerAssembly::Options{});
    Player &player = parts.player();
    QSignalSpy ends(&player, &Player::endOfStream);
    // The MP3 goes to our stream, and the server is known to answer.
    player.setFileName(song);
    ASSERT_TRUE(ends.wait(scaled(20000)));
    parts.engine().askSoundServer();
    ASSERT_TRUE(
        waitUntil([&] { return parts.engine().soundServer() == SoundServer::Answers; }, 10000));

    pulse.freeze();
    StallWatch watch;
    QElapsedTimer call;
    call.start();
    player.setFileName(clip);
    const qint64 callMs = call.elapsed();
    ASSERT_TRUE(ends.wait(scaled(20000))) << "the video never ended";
    EXPECT_EQ(ends.at(1).at(0).toInt(), 0);
    EXPECT_TRUE(player.message().isEmpty());
    EXPECT_FALSE(player.soundNote().isEmpty());
    // Waiting for the switch took the old window half a second in this call.
    EXPECT_LT(callMs, scaled(250)) << "the play command waited for the output";
    EXPECT_LT(watch.longestMs, scaled(1000)) << "the window stopped answering";
    player.close();
    pulse.thaw();
}

TEST_F(PlayerSoundServer, AServerThatGoesAwayMidFileLeavesItPlayingAndComesBackWithTheServer)
{
    const QString song = media.make(QStringLiteral("mp3"), QStringLiteral("long"), 3.0);
    VlcPlayerAssembly parts(VlcPlayerAssembly::Options{});
    Player &player = parts.player();
    QSignalSpy ends(&player, &Player::endOfStream);
    QSignalSpy starts(&player, &Player::started);
    player.setFileName(song);
    ASSERT_TRUE(starts.wait(scaled(10000)));
    QTest::qWait(800);
    StallWatch watch;
    pulse.stop();
    ASSERT_TRUE(ends.wait(scaled(20000))) << "the rest of the file never played";
    EXPECT_EQ(ends.at(0).at(0).toInt(), 0);
    EXPECT_LT(watch.longestMs, scaled(1000));

    // A restarted server: the next entry plays through our stream again.
    ASSERT_TRUE(pulse.start());
    player.setFileName(song);
    ASSERT_TRUE(
        waitUntil([&] { return pulse.sinkInputs().find("Korvel") != std::string::npos; }, 10000))
        << "our stream did not come back";
    player.close();
}

TEST_F(PlayerSoundServer, AServerKilledMidFileAndBackBringsTheSoundBackWhereItWasHeard)
{
    if (!PrivatePulse::hasPactl())
        GTEST_SKIP() << "pactl is not installed";
    const QString song = media.make(QStringLiteral("mp3"), QStringLiteral("long"), 20.0);
    VlcPlayerAssembly parts(VlcPlayerAssembly::Options{});
    Player &player = parts.player();
    QSignalSpy ends(&player, &Player::endOfStream);
    QSignalSpy starts(&player, &Player::started);
    const auto heard = [&] { return pulse.sinkInputs().find("Korvel") != std::string::npos; };
    player.setFileName(song);
    ASSERT_TRUE(starts.wait(scaled(10000)));
    ASSERT_TRUE(waitUntil(heard, 10000)) << "nothing was heard at the start";
    QTest::qWait(1000);

    pulse.stop();
    // The file plays on silent, and says so.
    ASSERT_TRUE(waitUntil([&] { return !player.soundNote().isEmpty(); }, 10000));
    const qint64 lostAt = player.positionMs();
    ASSERT_TRUE(pulse.start());
    QElapsedTimer back;
    back.start();
    ASSERT_TRUE(waitUntil(heard, 15000)) << "the sound did not come back";
    std::printf("sound back %lld ms after the server\n", static_cast<long long>(back.elapsed()));
    // Without a command, in the same file, from where it was heard rather than its start.
    EXPECT_EQ(ends.count(), 0);
    EXPECT_EQ(starts.count(), 1);
    EXPECT_TRUE(player.isRunning());
    EXPECT_GE(player.positionMs(), lostAt);
    EXPECT_TRUE(player.soundNote().isEmpty());
    // Our own stream is connected again, for the files after this one.
    EXPECT_TRUE(waitUntil([&] { return parts.engine().streamConnected(); }, 10000));
    player.close();
}

} // namespace
