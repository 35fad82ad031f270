// Our stream against a real sound server of its own (PulseAudio with a null sink): it plays,
// closes when idle and corks when paused; a stopped server (SIGSTOP) or one that went away
// holds neither the caller nor the end, and a server that is back brings the stream back.
// With a pipe sink: every sample written is heard once and in order.
// Skipped when pulseaudio cannot be started here.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "playback/gapless_audio.h"
#include "playback/pulse/pulse_pcm_output.h"
#include "support/private_pulse.h"
#include "support/wait.h"

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

using Clock = steady_clock;
using State = GaplessAudio::State;
using Server = PulsePcmOutput::Server;

std::vector<int16_t> tone(milliseconds length)
{
    std::vector<int16_t> samples(size_t(length.count()) * GaplessAudio::kRate / 1000 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((i / 2) % 100 < 50 ? 3000 : -3000);
    return samples;
}

void pushFile(GaplessAudio &audio, const std::vector<int16_t> &samples)
{
    constexpr size_t kBlock = 1024;
    for (size_t at = 0; at < samples.size() / 2; at += kBlock)
        audio.push(samples.data() + 2 * at, std::min(kBlock, samples.size() / 2 - at));
}

struct PulseOutputTest : testing::Test {
    PrivatePulse pulse;

    void SetUp() override
    {
        if (!pulse.start())
            GTEST_SKIP()
                << "pulseaudio could not be started here (installed? see scripts/common.sh)";
    }
    std::unique_ptr<GaplessAudio> makeAudio()
    {
        return std::make_unique<GaplessAudio>(std::make_unique<PulsePcmOutput>(), 100ms);
    }
};

TEST_F(PulseOutputTest, PlaysClosesWhenIdleAndCorksWhenPaused)
{
    auto audio = makeAudio();
    ASSERT_TRUE(waitUntil([&] { return audio->state() == State::Ready; }));
    pushFile(*audio, tone(1500ms));
    ASSERT_TRUE(waitUntil([&] { return audio->pending() < 1400ms; })) << "the server takes nothing";
    const bool pactl = PrivatePulse::hasPactl();
    if (pactl) {
        EXPECT_NE(pulse.sinkInputs().find("Corked: no"), std::string::npos);
    }
    audio->pause();
    if (pactl) {
        EXPECT_TRUE(
            waitUntil([&] { return pulse.sinkInputs().find("Corked: yes") != std::string::npos; }));
    }
    const auto held = audio->pending();
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(audio->pending(), held - 50ms) << "a paused stream went on playing";
    audio->resume();
    audio->drain();
    EXPECT_LE(audio->pending(), 100ms);
    audio->idle();
    ASSERT_TRUE(waitUntil([&] { return audio->pending() == 0us; }));
    if (pactl) {
        EXPECT_TRUE(waitUntil([&] {
            return pulse.sinkInputs().find("Korvel") == std::string::npos;
        })) << "the stream stayed open with nothing to play";
    }
    // And opens again for the next file.
    pushFile(*audio, tone(200ms));
    audio->drain();
    EXPECT_TRUE(waitUntil([&] { return audio->pending() == 0us; }));
    EXPECT_EQ(audio->state(), State::Ready);
}

// SIGSTOP: the server takes connections and never answers. Nothing waits for it for long,
// and once it goes on a reconnect brings the stream back.
TEST_F(PulseOutputTest, AStoppedServerHoldsNeitherTheCallerNorTheEnd)
{
    for (bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "stopped before connecting" : "stopped while playing");
        auto audio = makeAudio();
        if (atStart) {
            audio.reset();
            pulse.freeze();
            EXPECT_EQ(PulsePcmOutput::probe(300ms), Server::NotAnswering);
            const auto before = Clock::now();
            audio = makeAudio();
            EXPECT_LT(Clock::now() - before, 1s) << "connecting held the caller";
        } else {
            ASSERT_TRUE(waitUntil([&] { return audio->state() == State::Ready; }));
            pushFile(*audio, tone(500ms));
            pulse.freeze();
        }
        // The engine goes on handing over sound: it is neither held for long nor queued for ever.
        std::atomic<bool> engineDone{false};
        std::thread engine([&] {
            for (int i = 0; i < 10; ++i)
                pushFile(*audio, tone(1000ms));
            audio->drain();
            engineDone = true;
        });
        EXPECT_TRUE(
            waitUntil([&] { return audio->state() == State::Failed; },
                      PulsePcmOutput::kStallTimeout + PulsePcmOutput::kConnectTimeout + 3s));
        EXPECT_TRUE(waitUntil([&] { return engineDone.load(); }));
        engine.join();
        EXPECT_EQ(audio->pending(), 0us);

        const auto before = Clock::now();
        audio.reset();
        EXPECT_LT(Clock::now() - before, 1s) << "the end waited for the stopped server";

        pulse.thaw();
        audio = makeAudio();
        EXPECT_TRUE(waitUntil([&] { return audio->state() == State::Ready; }));
    }
}

// The server goes away in the middle of a file and comes back (a restarted pulseaudio): the
// stream fails at once, and the next reconnect plays again.
TEST_F(PulseOutputTest, AServerThatIsBackBringsTheStreamBack)
{
    auto audio = makeAudio();
    ASSERT_TRUE(waitUntil([&] { return audio->state() == State::Ready; }));
    pushFile(*audio, tone(1000ms));
    std::this_thread::sleep_for(100ms);
    pulse.stop();
    EXPECT_TRUE(waitUntil([&] { return audio->state() == State::Failed; }));
    EXPECT_EQ(PulsePcmOutput::probe(1000ms), Server::Absent);
    audio->reconnect();
    EXPECT_TRUE(waitUntil([&] { return audio->state() == State::Failed; }))
        << "connected to a server that is not there";

    ASSERT_TRUE(pulse.start());
    audio->reconnect();
    ASSERT_TRUE(waitUntil([&] { return audio->state() == State::Ready; }));
    pushFile(*audio, tone(300ms));
    audio->drain();
    EXPECT_TRUE(waitUntil([&] { return audio->pending() == 0us; }));
    EXPECT_EQ(audio->state(), State::Ready);
}

// Reads what the pipe sink plays, from the start until stop().
class SinkReader {
public:
    explicit SinkReader(const std::string &fifo)
    {
        m_fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (m_fd >= 0)
            m_thread = std::thread([this] { run(); });
    }
    ~SinkReader() { stop(); }
    bool reading() const { return m_fd >= 0; }
    std::vector<int16_t> stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return m_heard;
    }

private:
    void run()
    {
        std::vector<char> buffer(65536);
        std::vector<char> bytes;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
            if (n > 0)
                bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
        }
        m_heard.resize(bytes.size() / sizeof(int16_t));
        std::memcpy(m_heard.data(), bytes.data(), m_heard.size() * sizeof(int16_t));
    }

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<int16_t> m_heard;
};

struct HeardCase {
    milliseconds length;
    bool pauseMidway;
    const char *name;
};

void PrintTo(const HeardCase &c, std::ostream *out)
{
    *out << c.name;
}

struct PulseOutputHeard : testing::TestWithParam<HeardCase> {
    PrivatePulse pulse{PrivatePulse::Sink::Pipe};

    void SetUp() override
    {
        if (!pulse.start())
            GTEST_SKIP()
                << "pulseaudio could not be started here (installed? see scripts/common.sh)";
    }
};

// What is written reaches the sound card whole, once and in order: through the stream's own
// buffering, a pause, and the start of a file shorter than the server waits for.
TEST_P(PulseOutputHeard, EverySampleIsHeardOnceAndInOrder)
{
    const HeardCase &c = GetParam();
    SinkReader reader(pulse.sinkFile());
    ASSERT_TRUE(reader.reading());
    GaplessAudio audio(std::make_unique<PulsePcmOutput>(), 100ms);
    ASSERT_TRUE(waitUntil([&] { return audio.state() == State::Ready; }));

    // Never 0, which is the silence around it; left and right apart, to show a swap.
    std::vector<int16_t> file(size_t(c.length.count()) * GaplessAudio::kRate / 1000 * 2);
    for (size_t i = 0; i < file.size() / 2; ++i) {
        file[2 * i] = int16_t(1 + i % 20000);
        file[2 * i + 1] = int16_t(-1 - int(i % 20000));
    }
    pushFile(audio, file);
    if (c.pauseMidway) {
        std::this_thread::sleep_for(c.length / 3);
        audio.pause();
        std::this_thread::sleep_for(300ms);
        audio.resume();
    }
    audio.drain();
    audio.idle();
    ASSERT_TRUE(waitUntil([&] { return audio.pending() == 0us; }));
    std::this_thread::sleep_for(300ms); // the sink's own buffer
    const std::vector<int16_t> heard = reader.stop();

    // Silence (before, after, and while paused) left out, the rest is the file exactly.
    ASSERT_EQ(heard.size() % 2, 0u);
    std::vector<int16_t> sound;
    for (size_t i = 0; i + 1 < heard.size(); i += 2) {
        if (heard[i] != 0 || heard[i + 1] != 0)
            sound.insert(sound.end(), {heard[i], heard[i + 1]});
    }
    ASSERT_FALSE(sound.empty()) << "nothing was heard";
    size_t same = 0;
    while (same < std::min(sound.size(), file.size()) && sound[same] == file[same])
        ++same;
    EXPECT_EQ(same, file.size()) << "heard as written up to frame " << same / 2 << " of "
                                 << file.size() / 2;
    EXPECT_EQ(sound.size(), file.size()) << "something was heard twice, or not at all";
}

INSTANTIATE_TEST_SUITE_P(
    Written, PulseOutputHeard,
    testing::Values(HeardCase{20ms, false, "shorter than the server waits for"},
                    HeardCase{700ms, false, "many times round the stream's buffers"},
                    HeardCase{900ms, true, "paused a while midway"}),
    [](const testing::TestParamInfo<HeardCase> &info) {
        return std::to_string(info.param.length.count()) + "ms" +
               (info.param.pauseMidway ? "Paused" : "");
    });

} // namespace
