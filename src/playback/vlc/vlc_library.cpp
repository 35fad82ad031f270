/*
 * Loads libVLC at run time and defines, inside the program, each libVLC C function the player
 * calls, so that the program itself never links against the library. vlcLibrary() opens the
 * library once and keeps the handle; each definition below resolves its namesake in that library
 * through vlcFunction() on its first call and caches the pointer in a function-local static.
 * libvlc_new is the entry point and returns null when the library is absent. Every other function
 * is only reached through an instance it made, so for those a missing symbol is fatal.
 */
#include "playback/vlc/vlc_library.h"

#include <QtGlobal>

#include <dlfcn.h>
#include <vlc/vlc.h>

// libVLC 3's interface (the headers built against); another major version is another one.
constexpr const char *kLibvlc = "libvlc.so.5";

// The function-local static is initialised once, and C++ makes that initialisation thread-safe:
// concurrent first calls load the library only once. A failed load is cached as nullptr too, so it
// is never tried again in this process.
void *vlcLibrary()
{
    // Kept for the life of the process, as the engine's instances are.
    static void *const library = [] {
        // RTLD_NOW resolves all of the library's own symbols at load, so an incomplete
        // installation fails here rather than at some later call. RTLD_LOCAL keeps its symbols out
        // of the global namespace, so libraries loaded after it cannot bind to them.
        void *loaded = dlopen(kLibvlc, RTLD_NOW | RTLD_LOCAL);
        // dlerror() reports the most recent dl* failure and clears it, so it must be read right
        // after the failed dlopen.
        if (!loaded)
            qWarning("%s cannot be loaded: %s", kLibvlc, dlerror());
        // The handle is never dlclose'd: the engine's instances and the cached function pointers
        // below all depend on the library staying mapped.
        return loaded;
    }();
    return library;
}

namespace {
// Function is the pointer type of the program's own declaration of the C function, taken with
// decltype in the definitions below. The symbol found by name is then called through exactly that
// signature.
template <typename Function> Function vlcFunction(const char *name)
{
    // Calling vlcLibrary() here also loads the library if this is the first libVLC call of the
    // process.
    void *library = vlcLibrary();
    // When the library failed to load, found stays null and the qFatal below ends the process
    // instead of returning a null pointer to call.
    void *found = library ? dlsym(library, name) : nullptr;
    // Only reached with an instance made, so the library is there: a function missing from it
    // is a library of another interface, where going on would call into nothing.
    if (!found)
        qFatal("%s has no %s", kLibvlc, name);
    // POSIX requires that a dlsym result converted to a function pointer can be called; a plain
    // static_cast from void* to a function pointer would not compile.
    return reinterpret_cast<Function>(found);
}
} // namespace

// Each definition must match the header's declaration of the same C function, or the build
// fails: the signatures cannot drift from the headers.
#define KORVEL_VLC_FUNCTION(type, name, params, args)                                              \
    extern "C" type name params                                                                    \
    {                                                                                              \
        static const auto real = vlcFunction<decltype(&name)>(#name);                              \
        return real args;                                                                          \
    }

// Without the library there is no instance, and the engine fails to start as for any other
// reason.
extern "C" libvlc_instance_t *libvlc_new(int argc, const char *const *argv)
{
    // libvlc_new checks the library before resolving anything, unlike the macro-made functions.
    // That way a missing library gives the caller a null instance, which sharedVlcInstance() turns
    // into a null result. It does not reach the qFatal in vlcFunction.
    if (!vlcLibrary())
        return nullptr;
    // This is resolved only once the library is known to be loaded. The static makes the dlsym
    // lookup happen at the first successful call only, and later calls go straight to the library.
    static const auto real = vlcFunction<decltype(&libvlc_new)>("libvlc_new");
    return real(argc, argv);
}

// Each line expands to one extern "C" definition with its own cached pointer. For example, the
// first libvlc_audio_get_volume call looks up "libvlc_audio_get_volume" by name, stores it in its
// static, and forwards p_mi; later calls skip the lookup. A function used elsewhere in the program
// needs its own line here, or the link fails for want of a definition.
KORVEL_VLC_FUNCTION(int, libvlc_audio_get_volume, (libvlc_media_player_t * p_mi), (p_mi))
KORVEL_VLC_FUNCTION(int, libvlc_audio_output_set,
                    (libvlc_media_player_t * p_mi, const char *psz_name), (p_mi, psz_name))
KORVEL_VLC_FUNCTION(void, libvlc_audio_set_callbacks,
                    (libvlc_media_player_t * mp, libvlc_audio_play_cb play,
                     libvlc_audio_pause_cb pause, libvlc_audio_resume_cb resume,
                     libvlc_audio_flush_cb flush, libvlc_audio_drain_cb drain, void *opaque),
                    (mp, play, pause, resume, flush, drain, opaque))
KORVEL_VLC_FUNCTION(void, libvlc_audio_set_format,
                    (libvlc_media_player_t * mp, const char *format, unsigned rate,
                     unsigned channels),
                    (mp, format, rate, channels))
KORVEL_VLC_FUNCTION(void, libvlc_audio_set_mute, (libvlc_media_player_t * p_mi, int status),
                    (p_mi, status))
KORVEL_VLC_FUNCTION(int, libvlc_audio_set_volume, (libvlc_media_player_t * p_mi, int i_volume),
                    (p_mi, i_volume))
KORVEL_VLC_FUNCTION(void, libvlc_audio_set_volume_callback,
                    (libvlc_media_player_t * mp, libvlc_audio_set_volume_cb set_volume),
                    (mp, set_volume))
KORVEL_VLC_FUNCTION(int, libvlc_event_attach,
                    (libvlc_event_manager_t * p_event_manager, libvlc_event_type_t i_event_type,
                     libvlc_callback_t f_callback, void *user_data),
                    (p_event_manager, i_event_type, f_callback, user_data))
KORVEL_VLC_FUNCTION(void, libvlc_event_detach,
                    (libvlc_event_manager_t * p_event_manager, libvlc_event_type_t i_event_type,
                     libvlc_callback_t f_callback, void *p_user_data),
                    (p_event_manager, i_event_type, f_callback, p_user_data))
KORVEL_VLC_FUNCTION(void, libvlc_free, (void *ptr), (ptr))
KORVEL_VLC_FUNCTION(void, libvlc_log_get_context,
                    (const libvlc_log_t *ctx, const char **module, const char **file,
                     unsigned *line),
                    (ctx, module, file, line))
KORVEL_VLC_FUNCTION(void, libvlc_log_set,
                    (libvlc_instance_t * p_instance, libvlc_log_cb cb, void *data),
                    (p_instance, cb, data))
KORVEL_VLC_FUNCTION(void, libvlc_media_add_option, (libvlc_media_t * p_md, const char *psz_options),
                    (p_md, psz_options))
KORVEL_VLC_FUNCTION(libvlc_event_manager_t *, libvlc_media_event_manager, (libvlc_media_t * p_md),
                    (p_md))
KORVEL_VLC_FUNCTION(const char *, libvlc_media_get_codec_description,
                    (libvlc_track_type_t i_type, uint32_t i_codec), (i_type, i_codec))
KORVEL_VLC_FUNCTION(libvlc_time_t, libvlc_media_get_duration, (libvlc_media_t * p_md), (p_md))
KORVEL_VLC_FUNCTION(char *, libvlc_media_get_mrl, (libvlc_media_t * p_md), (p_md))
KORVEL_VLC_FUNCTION(libvlc_media_parsed_status_t, libvlc_media_get_parsed_status,
                    (libvlc_media_t * p_md), (p_md))
KORVEL_VLC_FUNCTION(int, libvlc_media_get_stats,
                    (libvlc_media_t * p_md, libvlc_media_stats_t *p_stats), (p_md, p_stats))
KORVEL_VLC_FUNCTION(int, libvlc_media_list_count, (libvlc_media_list_t * p_ml), (p_ml))
KORVEL_VLC_FUNCTION(libvlc_media_t *, libvlc_media_list_item_at_index,
                    (libvlc_media_list_t * p_ml, int i_pos), (p_ml, i_pos))
KORVEL_VLC_FUNCTION(void, libvlc_media_list_lock, (libvlc_media_list_t * p_ml), (p_ml))
KORVEL_VLC_FUNCTION(void, libvlc_media_list_release, (libvlc_media_list_t * p_ml), (p_ml))
KORVEL_VLC_FUNCTION(void, libvlc_media_list_unlock, (libvlc_media_list_t * p_ml), (p_ml))
KORVEL_VLC_FUNCTION(libvlc_media_t *, libvlc_media_new_callbacks,
                    (libvlc_instance_t * instance, libvlc_media_open_cb open_cb,
                     libvlc_media_read_cb read_cb, libvlc_media_seek_cb seek_cb,
                     libvlc_media_close_cb close_cb, void *opaque),
                    (instance, open_cb, read_cb, seek_cb, close_cb, opaque))
KORVEL_VLC_FUNCTION(libvlc_media_t *, libvlc_media_new_location,
                    (libvlc_instance_t * p_instance, const char *psz_mrl), (p_instance, psz_mrl))
KORVEL_VLC_FUNCTION(libvlc_media_t *, libvlc_media_new_path,
                    (libvlc_instance_t * p_instance, const char *path), (p_instance, path))
KORVEL_VLC_FUNCTION(void, libvlc_media_parse_stop, (libvlc_media_t * p_md), (p_md))
KORVEL_VLC_FUNCTION(int, libvlc_media_parse_with_options,
                    (libvlc_media_t * p_md, libvlc_media_parse_flag_t parse_flag, int timeout),
                    (p_md, parse_flag, timeout))
KORVEL_VLC_FUNCTION(int, libvlc_media_player_can_pause, (libvlc_media_player_t * p_mi), (p_mi))
KORVEL_VLC_FUNCTION(libvlc_event_manager_t *, libvlc_media_player_event_manager,
                    (libvlc_media_player_t * p_mi), (p_mi))
KORVEL_VLC_FUNCTION(libvlc_time_t, libvlc_media_player_get_length, (libvlc_media_player_t * p_mi),
                    (p_mi))
KORVEL_VLC_FUNCTION(libvlc_time_t, libvlc_media_player_get_time, (libvlc_media_player_t * p_mi),
                    (p_mi))
KORVEL_VLC_FUNCTION(int, libvlc_media_player_is_seekable, (libvlc_media_player_t * p_mi), (p_mi))
KORVEL_VLC_FUNCTION(libvlc_media_player_t *, libvlc_media_player_new,
                    (libvlc_instance_t * p_libvlc_instance), (p_libvlc_instance))
KORVEL_VLC_FUNCTION(libvlc_media_player_t *, libvlc_media_player_new_from_media,
                    (libvlc_media_t * p_md), (p_md))
KORVEL_VLC_FUNCTION(int, libvlc_media_player_play, (libvlc_media_player_t * p_mi), (p_mi))
KORVEL_VLC_FUNCTION(void, libvlc_media_player_release, (libvlc_media_player_t * p_mi), (p_mi))
KORVEL_VLC_FUNCTION(void, libvlc_media_player_retain, (libvlc_media_player_t * p_mi), (p_mi))
KORVEL_VLC_FUNCTION(void, libvlc_media_player_set_media,
                    (libvlc_media_player_t * p_mi, libvlc_media_t *p_md), (p_mi, p_md))
KORVEL_VLC_FUNCTION(void, libvlc_media_player_set_pause, (libvlc_media_player_t * mp, int do_pause),
                    (mp, do_pause))
KORVEL_VLC_FUNCTION(void, libvlc_media_player_set_position,
                    (libvlc_media_player_t * p_mi, float f_pos), (p_mi, f_pos))
KORVEL_VLC_FUNCTION(void, libvlc_media_player_set_time,
                    (libvlc_media_player_t * p_mi, libvlc_time_t i_time), (p_mi, i_time))
KORVEL_VLC_FUNCTION(void, libvlc_media_player_set_xwindow,
                    (libvlc_media_player_t * p_mi, uint32_t drawable), (p_mi, drawable))
KORVEL_VLC_FUNCTION(void, libvlc_media_player_stop, (libvlc_media_player_t * p_mi), (p_mi))
KORVEL_VLC_FUNCTION(void, libvlc_media_release, (libvlc_media_t * p_md), (p_md))
KORVEL_VLC_FUNCTION(void, libvlc_media_retain, (libvlc_media_t * p_md), (p_md))
KORVEL_VLC_FUNCTION(libvlc_media_list_t *, libvlc_media_subitems, (libvlc_media_t * p_md), (p_md))
KORVEL_VLC_FUNCTION(unsigned, libvlc_media_tracks_get,
                    (libvlc_media_t * p_md, libvlc_media_track_t ***tracks), (p_md, tracks))
KORVEL_VLC_FUNCTION(void, libvlc_media_tracks_release,
                    (libvlc_media_track_t * *p_tracks, unsigned i_count), (p_tracks, i_count))
KORVEL_VLC_FUNCTION(void, libvlc_release, (libvlc_instance_t * p_instance), (p_instance))
KORVEL_VLC_FUNCTION(void, libvlc_set_app_id,
                    (libvlc_instance_t * p_instance, const char *id, const char *version,
                     const char *icon),
                    (p_instance, id, version, icon))
KORVEL_VLC_FUNCTION(void, libvlc_set_user_agent,
                    (libvlc_instance_t * p_instance, const char *name, const char *http),
                    (p_instance, name, http))
KORVEL_VLC_FUNCTION(int, libvlc_video_get_size,
                    (libvlc_media_player_t * p_mi, unsigned num, unsigned *px, unsigned *py),
                    (p_mi, num, px, py))
KORVEL_VLC_FUNCTION(void, libvlc_video_set_key_input, (libvlc_media_player_t * p_mi, unsigned on),
                    (p_mi, on))
KORVEL_VLC_FUNCTION(void, libvlc_video_set_mouse_input, (libvlc_media_player_t * p_mi, unsigned on),
                    (p_mi, on))
KORVEL_VLC_FUNCTION(void, libvlc_video_set_scale, (libvlc_media_player_t * p_mi, float f_factor),
                    (p_mi, f_factor))
