// Sound-only files one after another through the real engine (headless) and our own stream:
// each file is heard whole, and the next one's first sample follows the last one's at once.
#include <functional>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "playback/media_types.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/recording_output.h"
#include "support/test_media.h"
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
    // still being heard when the engine reported it.
    EXPECT_GE(videoStartedAfter, 150);
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.heard.size(), size_t(kRate / 2));
}

} // namespace
