// One stream across files: what the engine hands over is heard whole, in order, with no gap
// between one file's end and the next one's beginning, and a drain lets the engine go early
// enough for the next file to join on.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "playback/gapless_audio.h"
#include "support/recording_output.h"

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

using Clock = steady_clock;

std::vector<int16_t> tone(int16_t value, milliseconds length)
{
    return std::vector<int16_t>(size_t(length.count()) * GaplessAudio::kRate / 1000 * 2, value);
}

/// Hands a file over the way the engine does: in blocks, well ahead of time.
void pushFile(GaplessAudio &audio, const std::vector<int16_t> &samples)
{
    constexpr size_t kBlock = 1024;
    for (size_t at = 0; at < samples.size() / 2; at += kBlock)
        audio.push(samples.data() + 2 * at, std::min(kBlock, samples.size() / 2 - at));
}

struct GaplessAudioTest : testing::Test {
    RecordingOutput::Log log;
    GaplessAudio audio{std::make_unique<RecordingOutput>(log), 100ms};

    size_t heardCount(int16_t value)
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        return size_t(std::count(log.heard.begin(), log.heard.end(), value));
    }
    void waitUntilHeard()
    {
        for (int i = 0; i < 300 && audio.pending() > 0us; ++i)
            std::this_thread::sleep_for(5ms);
    }
};

TEST_F(GaplessAudioTest, FilesFollowOneAnotherWholeAndWithoutAGap)
{
    const auto a = tone(1, 300ms), b = tone(2, 200ms);
    pushFile(audio, a);
    audio.drain();
    // Let go early, with the file's end still to come: the next one joins on behind it.
    EXPECT_LE(audio.pending(), 100ms);
    EXPECT_GT(audio.pending(), 40ms);
    // The engine closes the drained file with a flush, which must keep that end.
    audio.engineFlush();
    std::this_thread::sleep_for(30ms); // the next file takes a while to start
    pushFile(audio, b);
    audio.drain();
    audio.engineFlush();
    waitUntilHeard();

    std::lock_guard<std::mutex> lock(log.mutex);
    std::vector<int16_t> expected(a.size() / 2, 1);
    expected.resize(expected.size() + b.size() / 2, 2);
    EXPECT_EQ(log.heard, expected);
    // Keeping the output fed is a matter of real time, which a sanitizer build (it says so by
    // its slower timeouts) cannot keep on a busy machine: there the figure is only shown.
    const char *scale = std::getenv("KORVEL_TEST_TIMEOUT_SCALE");
    if (scale && std::atoi(scale) > 1)
        std::cout << "[ dry      ] ran dry " << log.dryMs.size() << " times\n";
    else
        EXPECT_TRUE(log.dryMs.empty())
            << "ran dry " << log.dryMs.size() << " times, first for " << log.dryMs.front() << " ms";
}

TEST_F(GaplessAudioTest, AFlushInTheMiddleOrADiscardDropsWhatIsQueued)
{
    for (bool byEngine : {true, false}) {
        SCOPED_TRACE(byEngine ? "engine flush (seek, stop)" : "discard");
        const int16_t value = byEngine ? 3 : 4;
        pushFile(audio, tone(value, 1000ms));
        std::this_thread::sleep_for(50ms);
        if (byEngine)
            audio.engineFlush();
        else
            audio.discard();
        EXPECT_EQ(audio.pending(), 0us);
        std::this_thread::sleep_for(50ms);
        EXPECT_LT(heardCount(value), size_t(GaplessAudio::kRate / 5));
    }
    // And playing goes on afterwards.
    pushFile(audio, tone(5, 50ms));
    waitUntilHeard();
    EXPECT_EQ(heardCount(5), size_t(GaplessAudio::kRate / 20));
}

TEST_F(GaplessAudioTest, DiscardReleasesAWaitingDrainAtOnce)
{
    pushFile(audio, tone(6, 2000ms));
    std::atomic<bool> returned{false};
    std::thread engine([&] {
        audio.drain();
        returned = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned);
    const auto before = Clock::now();
    audio.discard();
    engine.join();
    EXPECT_LT(Clock::now() - before, 200ms);
}

TEST_F(GaplessAudioTest, AFailedOutputNeverHoldsTheEngine)
{
    log.fail = true;
    pushFile(audio, tone(7, 500ms));
    const auto before = Clock::now();
    audio.drain();
    EXPECT_LT(Clock::now() - before, 200ms);
    EXPECT_FALSE(audio.healthy());
    EXPECT_EQ(audio.pending(), 0us);
}

} // namespace
