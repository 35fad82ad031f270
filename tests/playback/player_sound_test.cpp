// The player's sound rules with a fake engine: which output the engine's own sound goes to, the
// note when there is none, and the sound coming back with its server.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <QUrl>
#include "platform/platform_error.h"
#include "playback/player.h"
#include "support/qt_print.h"
#include "support/wait.h"
#include "player_test_fixture.h"

using namespace player_test;

namespace {

struct OutputCase {
    const char *name;
    bool silent;
    bool streamConnected;
    SoundServer server;
    bool card;
    bool opens;
    std::vector<SoundOutput> set;
    bool noted;
};

class PlayerOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(PlayerOutput, TheEnginesOwnOutputIsOneThatAnswersOrNoneWithANote)
{
    const OutputCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = mediaFile(dir, QStringLiteral("v.mpg"));
    FakeMediaEngine engine;
    engine.connected = c.streamConnected;
    engine.server = c.server;
    engine.card = c.card;
    engine.outputOpens = c.opens;
    Player::Options options;
    options.silent = c.silent;
    Player player(engine, options);
    player.setFileName(path);
    EXPECT_EQ(engine.outputs, c.set) << c.name;
    EXPECT_EQ(!player.soundNote().isEmpty(), c.noted) << c.name;

    // Said once only.
    QSignalSpy notes(&player, &Player::soundNoteChanged);
    player.stop();
    player.play();
    EXPECT_EQ(notes.count(), 0) << c.name;
}

using O = SoundOutput;
using S = SoundServer;
INSTANTIATE_TEST_SUITE_P(
    Outputs, PlayerOutput,
    testing::Values(
        OutputCase{"silent", true, false, S::Answers, true, true, {O::None}, false},
        OutputCase{"stream", false, true, S::NotAnswering, false, true, {O::Server}, false},
        OutputCase{"server", false, false, S::Answers, false, true, {O::Server}, false},
        OutputCase{"card", false, false, S::Absent, true, true, {O::Card}, false},
        OutputCase{"nothing", false, false, S::Absent, false, true, {O::None}, true},
        OutputCase{"stuck", false, false, S::NotAnswering, true, true, {O::None}, true},
        OutputCase{"refused", false, false, S::Answers, false, false, {O::Server, O::None}, true}),
    [](const testing::TestParamInfo<OutputCase> &info) { return std::string(info.param.name); });

// Opening the engine's own output can take as long as a server that took the connection and
// does not answer wants: the item waits for the switch, never the window.
struct SwitchCase {
    const char *name;
    std::optional<bool> answer; // none: the switch never ends
    std::vector<SoundOutput> set;
    bool noted;
};

class PlayerOutputSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(PlayerOutputSwitch, AnItemOpensOnceItsOutputHasSwitchedOrPlaysSilentWhenItCannot)
{
    const SwitchCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = mediaFile(dir, QStringLiteral("v.mpg"));
    FakeMediaEngine engine;
    engine.holdOutputs = true;
    Player::Options options;
    options.outputWait = 50ms;
    Player player(engine, options);
    player.setFileName(path);
    // Nothing reaches the engine while its output switches.
    EXPECT_TRUE(engine.opened.isEmpty()) << c.name;
    EXPECT_EQ(player.state(), Player::State::Opening) << c.name;
    if (c.answer)
        engine.outputSwitched(*c.answer);
    ASSERT_TRUE(waitUntil([&] { return !engine.opened.isEmpty(); })) << c.name;
    EXPECT_EQ(engine.opened, QStringList{path}) << c.name;
    EXPECT_EQ(engine.outputs, c.set) << c.name;
    EXPECT_EQ(!player.soundNote().isEmpty(), c.noted) << c.name;
    engine.starts();
    EXPECT_EQ(player.state(), Player::State::Playing) << c.name;

    // An answer the item no longer waits for opens nothing again.
    engine.outputSwitched(true);
    QTest::qWait(80);
    EXPECT_EQ(engine.opened.size(), 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, PlayerOutputSwitch,
    testing::Values(SwitchCase{"opened", true, {SoundOutput::Server}, false},
                    SwitchCase{"refused", false, {SoundOutput::Server, SoundOutput::None}, true},
                    SwitchCase{
                        "stuck", std::nullopt, {SoundOutput::Server, SoundOutput::None}, true}),
    [](const testing::TestParamInfo<SwitchCase> &info) { return std::string(info.param.name); });

TEST_F(PlayerRules, AnItemStoppedWhileItsOutputSwitchesIsNotOpenedWhenTheSwitchEnds)
{
    engine.holdOutputs = true;
    player.setFileName(file(QStringLiteral("v.mpg")));
    player.stop();
    engine.outputSwitched(true);
    QTest::qWait(Player::kOutputWait.count() + 100);
    EXPECT_TRUE(engine.opened.isEmpty());
    EXPECT_EQ(player.state(), Player::State::Stopped);

    // Played again, it waits for its own switch.
    player.play();
    EXPECT_TRUE(engine.opened.isEmpty());
    engine.outputSwitched(true);
    EXPECT_EQ(engine.opened.size(), 1);
}

// How an item came to play on the engine's own output without sound.
enum class Silence { StreamLost, NotAnswering, NotKnownYet };

struct ComebackCase {
    const char *name;
    Silence cause;
};

class PlayerSoundComeback : public testing::TestWithParam<ComebackCase> {};

TEST_P(PlayerSoundComeback, ASilentItemStartsOverWhereItWasHeardOnceTheServerAnswers)
{
    const ComebackCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = mediaFile(dir, QStringLiteral("song.mp3"));
    FakeMediaEngine engine;
    engine.ready = c.cause == Silence::StreamLost;
    engine.server = c.cause == Silence::NotKnownYet    ? SoundServer::Unknown
                    : c.cause == Silence::NotAnswering ? SoundServer::NotAnswering
                                                       : SoundServer::Answers;
    Player::Options options;
    options.soundRetry = 5ms;
    Player player(engine, options);
    QSignalSpy started(&player, &Player::started);
    player.setFileName(path);
    engine.starts();
    engine.listener->onClockTicked(4200);
    if (c.cause == Silence::StreamLost) {
        ASSERT_EQ(engine.routes.back(), SoundRoute::Stream);
        engine.ready = false; // the stream failed with its server
        engine.listener->onStreamLost();
        engine.starts();
        engine.listener->onClockTicked(4700);
    }
    ASSERT_EQ(engine.routes.back(), SoundRoute::Engine) << c.name;
    ASSERT_EQ(engine.outputs.back(), SoundOutput::None) << c.name;
    // Before the first answer nothing is said yet: it may well be yes.
    EXPECT_EQ(player.soundNote().isEmpty(), c.cause == Silence::NotKnownYet) << c.name;
    ASSERT_TRUE(waitUntil([&] { return engine.asks > 0; })) << c.name;
    const qint64 heard = c.cause == Silence::StreamLost ? 4700 : 4200;
    const int opens = engine.opened.size();

    engine.server = SoundServer::Answers;
    engine.listener->onSoundServer(SoundServer::Answers);
    ASSERT_EQ(engine.opened.size(), opens + 1) << c.name;
    EXPECT_EQ(engine.opened.back(), path) << c.name;
    EXPECT_EQ(engine.startsAt.back(), heard) << c.name;
    EXPECT_EQ(engine.outputs.back(), SoundOutput::Server) << c.name;
    EXPECT_TRUE(player.soundNote().isEmpty()) << c.name;
    // Gapless play is asked back for the files after this one.
    EXPECT_GT(engine.reconnects, 0) << c.name;
    // The same item plays on: not a new start, and no further asking.
    engine.starts();
    EXPECT_EQ(started.count(), 1) << c.name;
    const int asks = engine.asks;
    QTest::qWait(40);
    EXPECT_EQ(engine.asks, asks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Causes, PlayerSoundComeback,
                         testing::Values(ComebackCase{"stream_lost", Silence::StreamLost},
                                         ComebackCase{"not_answering", Silence::NotAnswering},
                                         ComebackCase{"not_known_yet", Silence::NotKnownYet}),
                         [](const testing::TestParamInfo<ComebackCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(PlayerRules, AServerThatStaysAwayIsAskedAFewTimesThenTheItemPlaysOnSilentWithANote)
{
    engine.server = SoundServer::NotAnswering;
    Player::Options options;
    options.soundRetry = 5ms;
    Player retrying(engine, options);
    retrying.setFileName(file("v.mpg"));
    engine.starts();
    const QString first = retrying.soundNote();
    EXPECT_FALSE(first.isEmpty());
    // Every answer is no: the asking stops after a few tries, with a note of its own.
    ASSERT_TRUE(waitUntil([&] {
        if (engine.listener && engine.asks > 0)
            engine.listener->onSoundServer(SoundServer::NotAnswering);
        return retrying.soundNote() != first;
    }));
    EXPECT_TRUE(retrying.soundNote().contains(QStringLiteral("音を出せません")));
    EXPECT_EQ(engine.asks, Player::kSoundTries);
    QTest::qWait(50);
    EXPECT_EQ(engine.asks, Player::kSoundTries) << "asked on after giving up";
    EXPECT_EQ(engine.opened.size(), 1) << "the item was opened again without sound to gain";

    // A pause uses up no tries, and a stop ends the asking.
    retrying.setFileName(file("w.mpg"));
    engine.starts();
    retrying.pause();
    const int asks = engine.asks;
    QTest::qWait(50);
    EXPECT_EQ(engine.asks, asks);
    retrying.stop();
    QTest::qWait(50);
    EXPECT_EQ(engine.asks, asks);
}

} // namespace
