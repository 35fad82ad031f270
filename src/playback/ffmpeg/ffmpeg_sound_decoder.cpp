#include "playback/ffmpeg/ffmpeg_sound_decoder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "playback/ffmpeg/ffmpeg_libraries.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace {

// Damaged packets in a row the decoder conceals before the file counts as broken: a stray
// bad frame in a long file plays on, a file of noise ends soon.
constexpr int kMaxBadPackets = 50;

// Loaded before the first decoder opens its file (decode checks); every call after that finds it.
const FfmpegLibraries &ff()
{
    return *ffmpegLibraries();
}

struct FormatClose {
    void operator()(AVFormatContext *f) const { ff().avformat_close_input(&f); }
};
struct CodecFree {
    void operator()(AVCodecContext *c) const { ff().avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { ff().av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame *f) const { ff().av_frame_free(&f); }
};
struct SwrFree {
    void operator()(SwrContext *s) const { ff().swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatClose>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;

} // namespace

FfmpegSoundDecoder::FfmpegSoundDecoder(GaplessAudio &stream, const QByteArray &path,
                                       qint64 startAtMs, Reports reports)
    : m_stream(stream), m_path(path), m_reports(std::move(reports)),
      m_seekTo(startAtMs > 0 ? startAtMs : -1)
{
    m_baseMs = std::max<qint64>(startAtMs, 0);
    m_thread = std::thread([this] { run(); });
}

FfmpegSoundDecoder::~FfmpegSoundDecoder()
{
    // Stopped first, then released: a push released before the stop would fill the stream
    // again and wait once more.
    m_abort = true;
    if (!m_finished)
        m_stream.discard();
    m_thread.join();
}

void FfmpegSoundDecoder::seek(qint64 timeMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seekTo = std::max<qint64>(timeMs, 0);
    }
    // Releases a push or a drain that waits, so that the thread sees the seek at once.
    m_stream.discard();
}

qint64 FfmpegSoundDecoder::heardMs() const
{
    const auto pending = m_stream.pending();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_seekTo >= 0)
        return m_seekTo;
    const auto waiting = std::uint64_t(pending.count()) * GaplessAudio::kRate / 1000000;
    const std::uint64_t heard = m_sinceBase - std::min(m_sinceBase, waiting);
    return m_baseMs + qint64(heard * 1000 / GaplessAudio::kRate);
}

int FfmpegSoundDecoder::interrupted(void *self)
{
    return static_cast<FfmpegSoundDecoder *>(self)->m_abort.load() ? 1 : 0;
}

void FfmpegSoundDecoder::run()
{
    Outcome outcome = decode();
    if (m_abort)
        outcome = Outcome::Stopped;
    // Finished before the report: once it is out nothing here waits on the stream any more.
    m_finished = true;
    const std::function<void()> *report = nullptr;
    switch (outcome) {
    case Outcome::Ended:
        report = &m_reports.ended;
        break;
    case Outcome::Failed:
        report = &m_reports.failed;
        break;
    case Outcome::Picture:
        report = &m_reports.pictureFound;
        break;
    case Outcome::Stopped:
        break;
    }
    if (report && *report)
        (*report)();
}

FfmpegSoundDecoder::Outcome FfmpegSoundDecoder::decode()
{
    // Loaded here, on the decoder's thread, the first time: never on the caller's.
    if (!ffmpegLibraries())
        return Outcome::Failed;
    AVFormatContext *opening = ff().avformat_alloc_context();
    if (!opening)
        return Outcome::Failed;
    opening->interrupt_callback = {&FfmpegSoundDecoder::interrupted, this};
    if (ff().avformat_open_input(&opening, m_path.constData(), nullptr, nullptr) < 0)
        return Outcome::Failed; // freed by avformat_open_input
    FormatPtr format(opening);
    if (ff().avformat_find_stream_info(format.get(), nullptr) < 0)
        return Outcome::Failed;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *s = format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return Outcome::Picture;
    }
    const AVCodec *codec = nullptr;
    const int index = ff().av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return Outcome::Failed;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (int(i) != index)
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    AVStream *stream = format->streams[index];
    CodecPtr decoder(ff().avcodec_alloc_context3(codec));
    if (!decoder || ff().avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return Outcome::Failed;
    decoder->pkt_timebase = stream->time_base;
    // The decoder trims what the file marks as padding (AV_CODEC_FLAG2_SKIP_MANUAL stays off).
    if (ff().avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return Outcome::Failed;

    const qint64 length = format->duration > 0 ? qint64(format->duration * 1000 / AV_TIME_BASE) : 0;
    m_lengthMs = length;
    m_seekable = length > 0 && format->pb && (format->pb->seekable & AVIO_SEEKABLE_NORMAL);
    if (m_reports.opened)
        m_reports.opened(length, m_seekable);

    PacketPtr packet(ff().av_packet_alloc());
    FramePtr frame(ff().av_frame_alloc());
    if (!packet || !frame)
        return Outcome::Failed;
    SwrPtr resampler;
    int inRate = 0, inFormat = -1;
    AVChannelLayout inLayout{};
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    std::vector<int16_t> out;
    bool atEnd = false;
    bool firstSeek = true;
    int badPackets = 0;
    // After a seek: the stream's time up to which decoded sound is dropped.
    int64_t skipUntil = AV_NOPTS_VALUE;
    // Where the file says its sound ends, in the stream's time: MP4's edit list gives it, but
    // this FFmpeg trims only the start by it. Unknown (or only guessed) leaves the end as
    // decoded.
    int64_t endsAt = AV_NOPTS_VALUE;
    if (stream->duration > 0 && format->duration_estimation_method == AVFMT_DURATION_FROM_STREAM)
        endsAt = (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0) + stream->duration;
    // FFmpeg's Vorbis decoder gives no sound for the first packet it is handed, while its Ogg
    // reader counts that packet's length into every time after it and trims the end by the
    // last page's granule on those times: the end would lose as much. What the first packet
    // did not give is taken off the times and off the end's trim.
    const bool vorbis = stream->codecpar->codec_id == AV_CODEC_ID_VORBIS;
    int64_t unheardLead = 0;
    bool firstPacket = true;
    auto timeOf = [&](const AVFrame *f) {
        return f->best_effort_timestamp == AV_NOPTS_VALUE ? AV_NOPTS_VALUE
                                                          : f->best_effort_timestamp - unheardLead;
    };

    // Hands `count` converted frames to the stream (waits while it is full).
    auto hand = [&](int count) {
        if (count <= 0)
            return;
        m_stream.push(out.data(), size_t(count));
        m_frames += quint64(count);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sinceBase += std::uint64_t(count);
    };
    // Converts one decoded frame (null: what the resampler still holds).
    auto convert = [&](const AVFrame *f) {
        if (f && (!resampler || f->sample_rate != inRate || f->format != inFormat ||
                  ff().av_channel_layout_compare(&f->ch_layout, &inLayout) != 0)) {
            SwrContext *made = nullptr;
            if (ff().swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_S16, GaplessAudio::kRate,
                                         const_cast<AVChannelLayout *>(&f->ch_layout),
                                         AVSampleFormat(f->format), f->sample_rate, 0,
                                         nullptr) < 0 ||
                ff().swr_init(made) < 0) {
                ff().swr_free(&made);
                return false;
            }
            resampler.reset(made);
            inRate = f->sample_rate;
            inFormat = f->format;
            ff().av_channel_layout_uninit(&inLayout);
            if (ff().av_channel_layout_copy(&inLayout, &f->ch_layout) < 0)
                return false;
        }
        if (!resampler)
            return true;
        int in = f ? f->nb_samples : 0;
        const uint8_t *const *data = f ? f->extended_data : nullptr;
        const int64_t at = f ? timeOf(f) : AV_NOPTS_VALUE;
        if (at != AV_NOPTS_VALUE && endsAt != AV_NOPTS_VALUE) {
            const int64_t left =
                ff().av_rescale_q(endsAt - at, stream->time_base, AVRational{1, f->sample_rate});
            if (left <= 0)
                return true;
            in = int(std::min<int64_t>(in, left));
        }
        // A seek lands on the packet at or before the place asked for: what comes before that
        // place is not heard.
        std::vector<const uint8_t *> from;
        if (at != AV_NOPTS_VALUE && skipUntil != AV_NOPTS_VALUE) {
            const int64_t early =
                ff().av_rescale_q(skipUntil - at, stream->time_base, AVRational{1, f->sample_rate});
            if (early >= in)
                return true;
            if (early > 0) {
                const auto format = AVSampleFormat(f->format);
                const int planes =
                    ff().av_sample_fmt_is_planar(format) ? f->ch_layout.nb_channels : 1;
                const int step = ff().av_get_bytes_per_sample(format) *
                                 (planes == 1 ? f->ch_layout.nb_channels : 1) * int(early);
                for (int p = 0; p < planes; ++p)
                    from.push_back(f->extended_data[p] + step);
                data = from.data();
                in -= int(early);
            }
            skipUntil = AV_NOPTS_VALUE;
        }
        const int room = ff().swr_get_out_samples(resampler.get(), in);
        if (room < 0)
            return false;
        out.resize(size_t(room) * GaplessAudio::kChannels + GaplessAudio::kChannels);
        uint8_t *to = reinterpret_cast<uint8_t *>(out.data());
        const int made = ff().swr_convert(resampler.get(), &to, room + 1,
                                          const_cast<const uint8_t **>(data), in);
        if (made < 0)
            return false;
        hand(made);
        return true;
    };
    // Takes every frame the decoder has ready; false on a failure.
    auto receive = [&]() {
        for (;;) {
            const int r = ff().avcodec_receive_frame(decoder.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            const bool converted = convert(frame.get());
            ff().av_frame_unref(frame.get());
            if (!converted)
                return false;
            if (m_abort)
                return true;
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_seekTo >= 0)
                return true;
        }
    };

    Outcome outcome = Outcome::Stopped;
    while (!m_abort) {
        if (m_stream.state() == GaplessAudio::State::Failed)
            break; // the engine plays the file on through its own output
        qint64 target = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            target = m_seekTo;
        }
        if (target >= 0) {
            // The file's times may start elsewhere than at zero.
            const int64_t ts = target * (AV_TIME_BASE / 1000) +
                               (format->start_time != AV_NOPTS_VALUE ? format->start_time : 0);
            ff().avformat_seek_file(format.get(), -1, INT64_MIN, ts, ts, 0);
            ff().avcodec_flush_buffers(decoder.get());
            resampler.reset();
            skipUntil = ff().av_rescale_q(ts, AV_TIME_BASE_Q, stream->time_base);
            // What the old place pushed after the seek was asked goes too; before the first
            // frame the stream still holds the last file's end, which stays.
            if (!firstSeek)
                m_stream.discard();
            atEnd = false;
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_seekTo == target) {
                m_seekTo = -1;
                m_baseMs = target;
                m_sinceBase = 0;
            }
        }
        firstSeek = false;
        if (atEnd) {
            m_stream.drain();
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_abort || m_seekTo >= 0)
                continue;
            outcome = Outcome::Ended;
            break;
        }
        const int read = ff().av_read_frame(format.get(), packet.get());
        if (read == AVERROR_EOF) {
            ff().avcodec_send_packet(decoder.get(), nullptr);
            if (!receive() || !convert(nullptr)) {
                outcome = Outcome::Failed;
                break;
            }
            atEnd = true;
            continue;
        }
        if (read < 0) {
            outcome = m_abort ? Outcome::Stopped : Outcome::Failed;
            break;
        }
        if (packet->stream_index != index) {
            ff().av_packet_unref(packet.get());
            continue;
        }
        if (vorbis) {
            const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
            if (firstPacket && packet->pts != AV_NOPTS_VALUE && packet->pts <= start)
                unheardLead = packet->duration;
            size_t size = 0;
            uint8_t *skip =
                ff().av_packet_get_side_data(packet.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
            if (skip && size >= 8 && unheardLead > 0) {
                const int64_t end = AV_RL32(skip + 4);
                AV_WL32(skip + 4, uint32_t(std::max<int64_t>(end - unheardLead, 0)));
            }
        }
        firstPacket = false;
        const int sent = ff().avcodec_send_packet(decoder.get(), packet.get());
        ff().av_packet_unref(packet.get());
        if (sent == AVERROR_INVALIDDATA) {
            if (++badPackets > kMaxBadPackets) {
                outcome = Outcome::Failed;
                break;
            }
            continue;
        }
        if (sent < 0 || !receive()) {
            outcome = Outcome::Failed;
            break;
        }
        badPackets = 0;
    }
    ff().av_channel_layout_uninit(&inLayout);
    return outcome;
}
