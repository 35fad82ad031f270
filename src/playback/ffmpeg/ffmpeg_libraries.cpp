/*
 * Loads the four FFmpeg shared libraries at the major versions the headers were built with, then
 * fills FfmpegLibraries with each listed function through dlsym. ffmpegLibraries runs that load
 * once, in a function-local static, and gives every caller the filled table or null.
 */
#include "playback/ffmpeg/ffmpeg_libraries.h"

#include <utility>

#include <dlfcn.h>

extern "C" {
#include <libavutil/macros.h>
}

namespace {
// The versions the decoder was built against: another major version is another interface.
constexpr const char *kAvutil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char *kSwresample = "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
constexpr const char *kAvcodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char *kAvformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

struct Handles {
    void *avutil = nullptr;
    void *swresample = nullptr;
    void *avcodec = nullptr;
    void *avformat = nullptr;
};

bool load(FfmpegLibraries &libraries)
{
    // Kept for the life of the process: decoders come and go, the libraries stay.
    Handles handles;
    for (auto [slot, soname] :
         {std::pair{&handles.avutil, kAvutil}, std::pair{&handles.swresample, kSwresample},
          std::pair{&handles.avcodec, kAvcodec}, std::pair{&handles.avformat, kAvformat}}) {
        *slot = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        // A missing library ends the load at once; libraries opened before it stay open.
        if (!*slot)
            return false;
    }
    bool complete = true;
#define KORVEL_FFMPEG_RESOLVE(library, name)                                                       \
    libraries.name = reinterpret_cast<decltype(&::name)>(dlsym(handles.library, #name));           \
    complete = complete && libraries.name;
    // Each listed function is looked up even after one is missing; complete turns false if any
    // lookup returns null.
    KORVEL_FFMPEG_FUNCTIONS(KORVEL_FFMPEG_RESOLVE)
#undef KORVEL_FFMPEG_RESOLVE
    return complete;
}
} // namespace

const FfmpegLibraries *ffmpegLibraries()
{
    // A failed load is kept too: later calls return null without trying again.
    static const FfmpegLibraries *const loaded = []() -> const FfmpegLibraries * {
        static FfmpegLibraries libraries;
        return load(libraries) ? &libraries : nullptr;
    }();
    return loaded;
}
