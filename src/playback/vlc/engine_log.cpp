#include "playback/vlc/engine_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>

#include "playback/vlc/vlc_library.h"

namespace {

int engineLogLevel()
{
    static const int level = [] {
        const QByteArray value = qgetenv("KORVEL_ENGINE_LOG").trimmed();
        if (value.isEmpty() || value == "0")
            return 0;
        return value == "2" ? 2 : 1;
    }();
    return level;
}

void printEngineMessage(void * /*data*/, int level, const libvlc_log_t *context, const char *format,
                        va_list args)
{
    if (level == LIBVLC_DEBUG && engineLogLevel() < 2)
        return;
    const char *module = nullptr;
    const char *file = nullptr;
    unsigned line = 0;
    libvlc_log_get_context(context, &module, &file, &line);
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    // One call per line, so that lines of the engine's threads do not run into each other.
    std::fprintf(stderr, "vlc %s: %s\n", module ? module : "-", text);
}

void dropEngineMessage(void *, int, const libvlc_log_t *, const char *, va_list) {}

// The MIDI synthesiser (libfluidsynth, loaded by the engine's plug-in) prints a warning for
// every channel without an instrument in the sound font, and the plug-in leaves its log
// where it is. Its log functions are one table in the library: set them here, in the copy
// the plug-in will use, and keep that copy loaded.
void quietSynthesiser()
{
    using LogFunction = void (*)(int, const char *, void *);
    using SetLogFunction = LogFunction (*)(int, LogFunction, void *);
    void *library = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return; // no synthesiser, nothing to say
    auto set = reinterpret_cast<SetLogFunction>(dlsym(library, "fluid_set_log_function"));
    if (!set)
        return;
    // Its levels: panic, error, warning, info, debug.
    constexpr int kLevels = 5;
    for (int level = 0; level < kLevels; ++level)
        set(
            level, [](int, const char *, void *) {}, nullptr);
}

bool vdpauDriverInstalled()
{
    if (qEnvironmentVariableIsSet("VDPAU_DRIVER"))
        return true; // the user chose one
    QStringList folders;
    if (qEnvironmentVariableIsSet("VDPAU_DRIVER_PATH"))
        folders << qEnvironmentVariable("VDPAU_DRIVER_PATH");
    // The drivers live in a folder beside the system's libraries, where the engine is.
    Dl_info info{};
    void *library = vlcLibrary();
    void *inLibrary = library ? dlsym(library, "libvlc_new") : nullptr;
    if (inLibrary && dladdr(inLibrary, &info) && info.dli_fname)
        folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() +
                       QStringLiteral("/vdpau");
    for (const QString &folder : folders) {
        const QStringList drivers =
            QDir(folder).entryList({QStringLiteral("libvdpau_*.so*")}, QDir::Files);
        for (const QString &driver : drivers)
            if (!driver.startsWith(QLatin1String("libvdpau_trace")))
                return true;
    }
    return false;
}

} // namespace

bool engineLogWanted()
{
    return engineLogLevel() > 0;
}

void quietEngineLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (engineLogWanted())
            return;
        // VA-API prints its version and every driver it fails to find.
        if (!qEnvironmentVariableIsSet("LIBVA_MESSAGING_LEVEL"))
            qputenv("LIBVA_MESSAGING_LEVEL", "0");
    });
}

void routeEngineLog(libvlc_instance_t *instance)
{
    // Loading the synthesiser costs start-up time and memory: it waits for the engine.
    if (!engineLogWanted()) {
        static std::once_flag synthesiser;
        std::call_once(synthesiser, quietSynthesiser);
    }
    libvlc_log_set(instance, engineLogWanted() ? &printEngineMessage : &dropEngineMessage, nullptr);
}

QByteArray hardwareDecoderOption()
{
    // VDPAU without a driver only prints that it has none: try the others alone. The answer
    // holds for the run.
    static const bool skipVdpau = !vdpauDriverInstalled();
    return skipVdpau ? QByteArray(":avcodec-hw=vaapi_drm,vaapi,none") : QByteArray();
}
