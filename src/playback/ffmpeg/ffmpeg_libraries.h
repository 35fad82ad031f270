#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

// Every FFmpeg function the decoder calls, with the library that holds it.
#define KORVEL_FFMPEG_FUNCTIONS(F)                                                                 \
    F(avutil, av_channel_layout_compare)                                                           \
    F(avutil, av_channel_layout_copy)                                                              \
    F(avutil, av_channel_layout_uninit)                                                            \
    F(avutil, av_frame_alloc)                                                                      \
    F(avutil, av_frame_free)                                                                       \
    F(avutil, av_frame_unref)                                                                      \
    F(avutil, av_get_bytes_per_sample)                                                             \
    F(avutil, av_rescale_q)                                                                        \
    F(avutil, av_sample_fmt_is_planar)                                                             \
    F(swresample, swr_alloc_set_opts2)                                                             \
    F(swresample, swr_convert)                                                                     \
    F(swresample, swr_free)                                                                        \
    F(swresample, swr_get_out_samples)                                                             \
    F(swresample, swr_init)                                                                        \
    F(avcodec, av_packet_alloc)                                                                    \
    F(avcodec, av_packet_free)                                                                     \
    F(avcodec, av_packet_get_side_data)                                                            \
    F(avcodec, av_packet_unref)                                                                    \
    F(avcodec, avcodec_alloc_context3)                                                             \
    F(avcodec, avcodec_flush_buffers)                                                              \
    F(avcodec, avcodec_free_context)                                                               \
    F(avcodec, avcodec_open2)                                                                      \
    F(avcodec, avcodec_parameters_to_context)                                                      \
    F(avcodec, avcodec_receive_frame)                                                              \
    F(avcodec, avcodec_send_packet)                                                                \
    F(avformat, av_find_best_stream)                                                               \
    F(avformat, av_read_frame)                                                                     \
    F(avformat, avformat_alloc_context)                                                            \
    F(avformat, avformat_close_input)                                                              \
    F(avformat, avformat_find_stream_info)                                                         \
    F(avformat, avformat_open_input)                                                               \
    F(avformat, avformat_seek_file)

/// FFmpeg's libraries, loaded the first time a file is decoded rather than with the program:
/// they and what they pull in (codec, network and image libraries) were a third of the idle
/// window's resident memory, for files most runs never play.
struct FfmpegLibraries {
#define KORVEL_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    KORVEL_FFMPEG_FUNCTIONS(KORVEL_FFMPEG_POINTER)
#undef KORVEL_FFMPEG_POINTER
};

/// The libraries, loaded on the first call (from any thread; later calls wait for it and
/// then return at once). Null when one of them or one of the functions is missing.
const FfmpegLibraries *ffmpegLibraries();
