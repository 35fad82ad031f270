#pragma once

#include <memory>

#include "playback/gapless_audio.h"

struct pa_simple;

/// The desktop's sound server (PulseAudio, or PipeWire speaking its protocol) as the output
/// of GaplessAudio: one playback stream for the life of the player.
class PulsePcmOutput : public PcmOutput {
public:
    /// Connects; null when there is no sound server to connect to.
    static std::unique_ptr<PulsePcmOutput> connect();
    ~PulsePcmOutput() override;

    bool write(const int16_t *frames, size_t count) override;
    void discard() override;
    std::chrono::microseconds latency() override;

private:
    explicit PulsePcmOutput(pa_simple *stream) : m_stream(stream) {}
    pa_simple *m_stream;
};
