// Sound-only files one after another through the real engine (headless) and our own stream:
// each file is heard whole, and the next one's first sample follows the last one's at once.
#include <functional>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "playback/cannot_play_message.h"
#include "playback/media_types.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/recording_output.h"
#include "support/test_media.h"
#include "support/tone_join.h"
#include "support/wait.h"

namespace {

constexpr int kRate = GaplessAudio::kRate;

struct GaplessPlay : testing::Test {
    TestMediaFolder media;
    RecordingOutput::Log log;
    std::unique_ptr<VlcPlayerAssembly> parts;
    Player *player = nullptr;

    void SetUp() override
    {
        VlcPlayerAssembly::Options options{.headless = true};
        options.gaplessOutput = [this] { return std::make_unique<RecordingOutput>(log); };
        parts = std::make_unique<VlcPlayerAssembly>(options);
        player = &parts->player();
    }
};

TEST_F(GaplessPlay, EachFileIsHeardWholeAndTheNextFollowsWithoutAGap)
{
    const int framesA = kRate * 4 / 10, framesB = kRate * 3 / 10;
    const QStringList files{
        media.writeFile(QStringLiteral("a.au"), TestMediaFolder::levelAuFile(1000, framesA, kRate)),
        media.writeFile(QStringLiteral("b.au"), TestMediaFolder::levelAuFile(2000, framesB, kRate)),
        media.writeFile(QStringLiteral("c.au"),
                        TestMediaFolder::levelAuFile(3000, framesA, kRate))};
    int ended = 0;
    QObject::connect(player, &Player::endOfStream, [&](int result) {
        EXPECT_EQ(result, 0);
        if (++ended < files.size())
            player->setFileName(files[ended]);
    });
    player->setFileName(files[0]);
    ASSERT_TRUE(waitUntil([&] { return ended == files.size(); }, 10000));
    player->close();
    // The last file's end is still to be heard; the stream closes once it has been.
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(log.mutex);
        return !log.open;
    })) << "the stream stayed open";

    std::lock_guard<std::mutex> lock(log.mutex);
    std::vector<int16_t> expected(size_t(framesA), 1000);
    expected.insert(expected.end(), size_t(framesB), 2000);
    expected.insert(expected.end(), size_t(framesA), 3000);
    ASSERT_EQ(log.heard.size(), expected.size());
    EXPECT_TRUE(log.heard == expected) << "files out of order, cut short or with silence between";
    // Keeping the stream fed is a matter of real time, which a sanitizer build (it says so by
    // its slower timeouts) cannot keep on a busy machine: there the figure is only shown.
    if (timeoutScale() > 1)
        std::cout << "[ dry      ] the stream ran dry " << log.dryMs.size() << " times\n";
    else
        EXPECT_TRUE(log.dryMs.empty()) << "the stream ran dry " << log.dryMs.size() << " times";
}

TEST_F(GaplessPlay, EverySoundOnlyTypePlaysThroughTheStream)
{
    for (const QString &ext : TestMediaFolder::mediaExtensions()) {
        const QString file = media.make(ext, QStringLiteral("clip"), 0.4);
        if (!isSoundOnlyFile(file))
            continue;
        SCOPED_TRACE(ext.toStdString());
        {
            std::lock_guard<std::mutex> lock(log.mutex);
            log.heard.clear();
        }
        QSignalSpy ended(player, &Player::endOfStream);
        player->setFileName(file);
        ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 10000));
        EXPECT_EQ(ended.first().first().toInt(), 0);
        player->close();
        // The end is still to be heard; the stream closes once it has been.
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard<std::mutex> lock(log.mutex);
            return !log.open;
        })) << "the stream stayed open";
        std::lock_guard<std::mutex> lock(log.mutex);
        const auto sounding = std::count_if(log.heard.begin(), log.heard.end(),
                                            [](int16_t v) { return std::abs(v) > 100; });
        EXPECT_GT(sounding, kRate / 10) << "hardly anything heard";
    }
}

// A tone cut in two joins as one tone: no silence, no frame lost or repeated, wherever the
// format says how long its sound is.
TEST_F(GaplessPlay, ATwoPartToneJoinsAsOneInEveryFormat)
{
    for (const tone_join::Format &format : tone_join::formats()) {
        SCOPED_TRACE(format.ext);
        const QStringList halves = tone_join::writeHalves(media.path(), format);
        {
            std::lock_guard<std::mutex> lock(log.mutex);
            log.heard.clear();
        }
        int ended = 0;
        const QMetaObject::Connection next =
            QObject::connect(player, &Player::endOfStream, [&](int result) {
                EXPECT_EQ(result, 0);
                if (++ended < halves.size())
                    player->setFileName(halves[ended]);
            });
        player->setFileName(halves[0]);
        ASSERT_TRUE(waitUntil([&] { return ended == halves.size(); }, 10000));
        QObject::disconnect(next);
        player->close();
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard<std::mutex> lock(log.mutex);
            return !log.open;
        })) << "the stream stayed open";
        std::vector<int> heard;
        {
            std::lock_guard<std::mutex> lock(log.mutex);
            heard.assign(log.heard.begin(), log.heard.end());
        }
        const tone_join::Join join = tone_join::measure(heard);
        std::cout << "[ join     ] " << format.ext << ": longest silence " << join.longestSilenceMs
                  << " ms, offset " << join.offsetFrames << " frames, length "
                  << join.lengthDifference << " frames off\n";
        ASSERT_TRUE(join.found);
        if (format.exact) {
            EXPECT_LT(join.longestSilenceMs, 0.1);
            EXPECT_LT(std::abs(join.offsetFrames), 1.0);
            // The tone's ends are read where it reaches a level; Opus, resampled from 48 kHz,
            // is exact to a few frames.
            EXPECT_LE(std::abs(join.lengthDifference), 4);
        } else {
            // Where the file does not say its padding, the padding is heard, but nothing of
            // the sound is lost.
            EXPECT_GE(join.lengthDifference, 0);
        }
    }
}

TEST_F(GaplessPlay, StoppingInTheMiddleSilencesAtOnce)
{
    const QString longFile = media.writeFile(QStringLiteral("long.au"),
                                             TestMediaFolder::levelAuFile(1500, kRate * 3, kRate));
    player->setFileName(longFile);
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(log.mutex);
            return log.heard.size() > size_t(kRate / 5);
        },
        10000));
    QElapsedTimer t;
    t.start();
    player->stop();
    EXPECT_LT(t.elapsed(), 500) << "stop waited on the engine";
    // The stream closes once nothing more is to be heard: at once after a stop, or only at
    // the file's end if the stop let it play on.
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(log.mutex);
        return !log.open;
    })) << "the stream stayed open";
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_LT(log.heard.size(), size_t(kRate)) << "a stopped file played on";
}

TEST_F(GaplessPlay, AVideoAfterASoundOnlyFileWaitsForItsEnd)
{
    const QString video = media.make(QStringLiteral("mpg"), QStringLiteral("video"), 0.4);
    const QString sound = media.writeFile(QStringLiteral("a.au"),
                                          TestMediaFolder::levelAuFile(1000, kRate / 2, kRate));
    QElapsedTimer sinceEnd;
    qint64 videoStartedAfter = -1;
    QObject::connect(player, &Player::endOfStream, [&](int) {
        if (!sinceEnd.isValid()) {
            sinceEnd.start();
            player->setFileName(video);
        }
    });
    QObject::connect(player, &Player::started, [&] {
        if (sinceEnd.isValid() && videoStartedAfter < 0)
            videoStartedAfter = sinceEnd.elapsed();
    });
    player->setFileName(sound);
    ASSERT_TRUE(waitUntil([&] { return videoStartedAfter >= 0; }, 10000));
    // The engine's own output would have played across the last file's end, which was
    // still being heard when the engine reported it: the video starts ahead of that end at
    // most, held still at its first picture until it has been heard.
    qint64 videoAtSoundEnd = -1;
    ASSERT_TRUE(waitUntil([&] {
        if (log.heardCount() < size_t(kRate / 2))
            return false;
        videoAtSoundEnd = player->positionMs();
        return true;
    }));
    std::cout << "[ start    ] video started " << videoStartedAfter
              << " ms after the sound's end was reported, at " << videoAtSoundEnd
              << " ms as the last sound went out" << std::endl;
    EXPECT_LT(videoAtSoundEnd, 100) << "the video played on across the sound's end";
    QTest::qWait(200);
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.heard.size(), size_t(kRate / 2));
}

// The files our own decoder plays (see isTrimmedSoundFile): the first half of the tone, exactly
// kHalfFrames long once its padding is trimmed.
struct OwnDecoder : GaplessPlay {
    QString opusHalf()
    {
        const auto &formats = tone_join::formats();
        const auto opus = std::find_if(formats.begin(), formats.end(), [](const auto &f) {
            return std::string_view(f.ext) == "opus";
        });
        const QString path = tone_join::writeHalves(media.path(), *opus).first();
        EXPECT_TRUE(isTrimmedSoundFile(path));
        return path;
    }
    size_t heard() { return log.heardCount(); }
    bool paused()
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        return log.paused;
    }
};

TEST_F(OwnDecoder, APauseHoldsTheSoundAndTheClockAndLosesNothing)
{
    QSignalSpy ended(player, &Player::endOfStream);
    player->setFileName(opusHalf());
    ASSERT_TRUE(waitUntil([&] { return heard() > size_t(kRate / 5); }));
    player->pause();
    ASSERT_TRUE(player->isPaused());
    ASSERT_TRUE(waitUntil([&] { return paused(); })) << "the stream was not held";
    const size_t held = heard();
    const qint64 at = player->positionMs();
    QTest::qWait(400);
    EXPECT_EQ(heard(), held) << "sound went on through the pause";
    EXPECT_EQ(player->positionMs(), at) << "the clock went on through the pause";
    EXPECT_TRUE(ended.isEmpty());
    player->resume();
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 10000));
    EXPECT_EQ(ended.first().first().toInt(), 0);
    // The end is still to be heard; the stream closes once it has been.
    player->close();
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(log.mutex);
        return !log.open;
    }));
    EXPECT_EQ(heard(), size_t(tone_join::kHalfFrames)) << "frames lost or repeated by the pause";
}

TEST_F(OwnDecoder, ASeekGoesOnFromTheNewPlaceToTheEnd)
{
    QSignalSpy ended(player, &Player::endOfStream);
    player->setFileName(opusHalf());
    ASSERT_TRUE(waitUntil([&] { return player->canSeek() && heard() > size_t(kRate / 10); }));
    // Opus counts its pre-skip (6.5 ms) into the length it states.
    EXPECT_NEAR(player->lengthMs(), 1000, 10);
    player->setPositionMs(700);
    EXPECT_GE(player->positionMs(), 700);
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 10000));
    EXPECT_EQ(ended.first().first().toInt(), 0);
    player->close();
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(log.mutex);
        return !log.open;
    }));
    // What was queued before the seek went; from 700 ms on the file was heard to its end,
    // each frame where the tone has it.
    std::lock_guard<std::mutex> lock(log.mutex);
    const long from = kRate * 7 / 10;
    const long tail = tone_join::kHalfFrames - from;
    EXPECT_LT(log.heard.size(), size_t(tone_join::kHalfFrames)) << "the seek skipped nothing";
    ASSERT_GE(log.heard.size(), size_t(tail));
    const std::vector<int> end(log.heard.end() - tail, log.heard.end());
    // Opus is 48 kHz: resampled to ours, its end is exact to a few frames.
    EXPECT_NEAR(tone_join::offsetAt(end, 2000, from + 2000), 0, 3.0);
}

TEST_F(OwnDecoder, AStopSilencesAtOnceAndTheVolumeReachesItsSound)
{
    QSignalSpy ended(player, &Player::endOfStream);
    player->setVolume(50);
    player->setFileName(opusHalf());
    ASSERT_TRUE(waitUntil([&] { return heard() > size_t(kRate / 5); }));
    {
        // Half the level is an eighth of the amplitude, as through the engine (cubed), from
        // the first frame on.
        std::lock_guard<std::mutex> lock(log.mutex);
        const auto loudest = *std::max_element(log.heard.begin(), log.heard.end());
        EXPECT_NEAR(loudest, 16384 / 8, 200);
    }
    player->stop();
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(log.mutex);
        return !log.open;
    })) << "the stream stayed open";
    EXPECT_LT(heard(), size_t(tone_join::kHalfFrames)) << "a stopped file played on";
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(OwnDecoder, AFileItCannotReadEndsWithTheUsualMessage)
{
    for (const QByteArray &bytes : {TestMediaFolder::noise(20000), QByteArray("OggS")}) {
        const QString path = media.writeFile(QStringLiteral("broken.opus"), bytes);
        QSignalSpy ended(player, &Player::endOfStream);
        player->setFileName(path);
        ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 10000));
        EXPECT_EQ(ended.first().first().toInt(), 1);
        EXPECT_EQ(player->message(), cannotPlayMessage(path, MediaProblem::Undecodable));
    }
}

} // namespace
