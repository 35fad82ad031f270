// One stream across files: what the engine hands over is heard whole, in order, with no gap
// between one file's end and the next one's beginning, and a drain lets the engine go early
// enough for the next file to join on. A server that refuses, fails or stalls never holds
// the engine or the exit, and the stream comes back when asked; volume and pause act on
// what leaves the queue; the stream closes when nothing plays.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "playback/gapless_audio.h"
#include "support/recording_output.h"
#include "support/wait.h"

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
    std::mutex statesMutex;
    std::vector<GaplessAudio::State> states; // as the handler heard them
    GaplessAudio audio{std::make_unique<RecordingOutput>(log), 100ms,
                       [this](GaplessAudio::State state) {
                           std::lock_guard<std::mutex> lock(statesMutex);
                           states.push_back(state);
                       }};

    std::vector<GaplessAudio::State> reported()
    {
        std::lock_guard<std::mutex> lock(statesMutex);
        return states;
    }
    bool streamOpen()
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        return log.open;
    }

    size_t heardCount(int16_t value)
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        return size_t(std::count(log.heard.begin(), log.heard.end(), value));
    }
    void waitUntilHeard()
    {
        // What was heard is checked after this, so a time-out has nothing to add.
        static_cast<void>(waitUntil([this] { return audio.pending() <= 0us; }, 1500));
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
    if (timeoutScale() > 1)
        std::cout << "[ dry      ] ran dry " << log.dryMs.size() << " times\n";
    else
        EXPECT_TRUE(log.dryMs.empty())
            << "ran dry " << log.dryMs.size() << " times, first for " << log.dryMs.front() << " ms";
    // Files that follow on keep the one stream running.
    EXPECT_EQ(log.opens, 1);
    EXPECT_EQ(log.closes, 0);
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

// The server refuses the connection (none there), or goes away in the middle of a file: the
// engine is never held, the adapter hears of it, and a reconnect brings the stream back once
// the server is there again.
TEST_F(GaplessAudioTest, AFailedServerNeverHoldsTheEngineAndAReconnectBringsItBack)
{
    using State = GaplessAudio::State;
    ASSERT_TRUE(waitUntil([&] { return audio.state() == State::Ready; }));
    for (bool atConnect : {true, false}) {
        SCOPED_TRACE(atConnect ? "refused when connecting" : "gone in the middle of a file");
        const size_t reportsBefore = reported().size();
        if (atConnect) {
            // A failed stream first, so that the next connect is the one refused.
            log.fail = true;
            pushFile(audio, tone(7, 50ms));
            ASSERT_TRUE(waitUntil([&] { return audio.state() == State::Failed; }));
            log.fail = false;
            log.refuse = true;
            audio.reconnect();
            // The server was gone a moment ago: the entry that asks again goes elsewhere.
            EXPECT_FALSE(audio.healthy());
            ASSERT_TRUE(waitUntil([&] {
                return audio.state() == State::Failed && reported().size() == reportsBefore + 2;
            }));
        } else {
            pushFile(audio, tone(8, 100ms));
            std::this_thread::sleep_for(30ms);
            log.fail = true;
        }
        pushFile(audio, tone(8, 500ms));
        const auto before = Clock::now();
        audio.drain();
        EXPECT_LT(Clock::now() - before, 1s);
        EXPECT_EQ(audio.state(), State::Failed);
        EXPECT_FALSE(audio.healthy());
        EXPECT_EQ(audio.pending(), 0us);
        ASSERT_TRUE(
            waitUntil([&] { return !reported().empty() && reported().back() == State::Failed; }));

        // The server is back: the next entry asks again.
        log.fail = false;
        log.refuse = false;
        audio.reconnect();
        ASSERT_TRUE(waitUntil([&] { return audio.state() == State::Ready; }));
        EXPECT_EQ(reported().back(), State::Ready);
        const size_t heardBefore = log.heardCount();
        pushFile(audio, tone(9, 50ms));
        waitUntilHeard();
        EXPECT_EQ(log.heardCount() - heardBefore, size_t(GaplessAudio::kRate / 20));
    }
}

// A stopped server: it never has room again and never says so. The queue stops growing and
// the engine's push waits, a discard lets it go at once, and the end does not hang.
TEST(GaplessAudioStall, TheQueueIsBoundedAndNeitherDiscardNorTheEndHangs)
{
    RecordingOutput::Log log;
    log.stall = true;
    Clock::time_point ending;
    {
        GaplessAudio audio(std::make_unique<RecordingOutput>(log), 100ms);
        const auto second = tone(1, 1000ms);
        std::atomic<bool> stop{false}, stopped{false};
        std::atomic<int> pushed{0};
        std::thread engine([&] {
            while (!stop) {
                pushFile(audio, second);
                ++pushed;
            }
            stopped = true;
        });
        ASSERT_TRUE(waitUntil([&] { return pushed >= 2; }));
        std::this_thread::sleep_for(200ms);
        const int held = pushed;
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(pushed, held) << "the queue grew without a bound";
        EXPECT_LE(audio.pending(), GaplessAudio::kMaxQueued);

        // A discard (the adapter's, before it stops the engine) lets the waiting push go.
        stop = true;
        audio.discard();
        EXPECT_TRUE(waitUntil([&] { return stopped.load(); }, 1000ms));
        engine.join();
        ending = Clock::now();
    }
    EXPECT_LT(Clock::now() - ending, 1s) << "the end waited for the stalled server";
}

// The volume is that of when a sample leaves the queue, not of when it was decoded: a change
// reaches what is written within one chunk (10 ms).
TEST_F(GaplessAudioTest, VolumeAndMuteActOnWhatLeavesTheQueueWithinOneChunk)
{
    struct Case {
        float gain;
        bool muted;
        int16_t in, out;
        bool viaEngine = false; // the engine's volume callback, which maps its level cubed
    };
    const Case cases[] = {
        {0.5f, false, 1000, 500},      {0.5f, true, 1000, 0},          {0.0f, false, 1000, 0},
        {2.0f, false, 20000, 32767}, // loud beyond full scale is clipped, not wrapped
        {2.0f, false, -20000, -32768}, {0.5f, false, 1000, 125, true}, {0.5f, true, 1000, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.viaEngine ? "engine volume " : "gain ") << c.gain
                                        << (c.muted ? " muted" : ""));
        audio.setVolume(1.0f, false);
        pushFile(audio, tone(c.in, 600ms));
        std::this_thread::sleep_for(100ms);
        const size_t at = log.heardCount();
        if (c.viaEngine)
            GaplessAudio::onEngineVolume(&audio, c.gain, c.muted);
        else
            audio.setVolume(c.gain, c.muted);
        waitUntilHeard();
        std::lock_guard<std::mutex> lock(log.mutex);
        const auto after = log.heard.begin() + ptrdiff_t(at);
        const auto firstChanged = std::find(after, log.heard.end(), c.out);
        EXPECT_LE(firstChanged - after, GaplessAudio::kRate / 100);
        EXPECT_TRUE(
            std::all_of(firstChanged, log.heard.end(), [&](int16_t v) { return v == c.out; }));
        EXPECT_GT(log.heard.end() - firstChanged, GaplessAudio::kRate / 4);
        log.heard.clear();
    }
}

// The engine's pause holds the stream where it is and loses nothing: after the resume the
// file is heard whole.
TEST_F(GaplessAudioTest, PauseHoldsTheStreamAndResumeGoesOnWithNothingLost)
{
    pushFile(audio, tone(3, 400ms));
    std::this_thread::sleep_for(100ms);
    GaplessAudio::onEnginePause(&audio, 0);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(log.mutex);
        return log.paused;
    }));
    const size_t heldAt = log.heardCount();
    const auto held = audio.pending();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(log.heardCount(), heldAt);
    EXPECT_EQ(audio.pending(), held);
    EXPECT_TRUE(streamOpen()) << "a pause must not close the stream";
    GaplessAudio::onEngineResume(&audio, 0);
    waitUntilHeard();
    EXPECT_EQ(heardCount(3), size_t(GaplessAudio::kRate * 4 / 10));
}

// Nothing plays: the stream is closed once what was queued is heard (at once when the
// adapter says so, after a while on its own), and opens again for the next file.
TEST_F(GaplessAudioTest, TheStreamClosesWhenNothingPlaysAndOpensForTheNextFile)
{
    for (bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "idle() at a stop" : "ran dry on its own");
        pushFile(audio, tone(4, 200ms));
        ASSERT_TRUE(waitUntil([&] { return streamOpen(); }));
        if (asked)
            audio.idle();
        // Not before the end has been heard.
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(streamOpen());
        ASSERT_TRUE(waitUntil([&] { return !streamOpen(); }));
        EXPECT_EQ(audio.pending(), 0us);
        EXPECT_TRUE(audio.healthy());
    }
    const size_t before = log.heardCount();
    pushFile(audio, tone(5, 100ms));
    waitUntilHeard();
    EXPECT_EQ(log.heardCount() - before, size_t(GaplessAudio::kRate / 10));
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.opens, 3);
}

} // namespace
