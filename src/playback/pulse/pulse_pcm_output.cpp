#include "playback/pulse/pulse_pcm_output.h"

#include <pulse/error.h>
#include <pulse/simple.h>

namespace {
// The server's share of the stream: short, so that a stop or a seek is heard at once, and
// still long enough to ride over the output thread being late now and then.
constexpr pa_usec_t kServerBufferUsec = 60 * 1000;
} // namespace

std::unique_ptr<PulsePcmOutput> PulsePcmOutput::connect()
{
    const pa_sample_spec spec{PA_SAMPLE_S16NE, GaplessAudio::kRate, GaplessAudio::kChannels};
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kServerBufferUsec, &spec));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "Korvel", PA_STREAM_PLAYBACK, nullptr, "再生", &spec,
                                      nullptr, &attr, &error);
    if (!stream)
        return nullptr;
    return std::unique_ptr<PulsePcmOutput>(new PulsePcmOutput(stream));
}

PulsePcmOutput::~PulsePcmOutput()
{
    pa_simple_free(m_stream);
}

bool PulsePcmOutput::write(const int16_t *frames, size_t count)
{
    int error = 0;
    return pa_simple_write(m_stream, frames, count * GaplessAudio::kChannels * sizeof(int16_t),
                           &error) == 0;
}

void PulsePcmOutput::discard()
{
    int error = 0;
    pa_simple_flush(m_stream, &error);
}

std::chrono::microseconds PulsePcmOutput::latency()
{
    int error = 0;
    const pa_usec_t usec = pa_simple_get_latency(m_stream, &error);
    if (usec == static_cast<pa_usec_t>(-1))
        return std::chrono::microseconds(0);
    return std::chrono::microseconds(static_cast<int64_t>(usec));
}
