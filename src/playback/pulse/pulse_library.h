/*
 * Lists in one place every function of the sound server's client library that the stream calls,
 * and turns that list into a table of function pointers filled at run time. KORVEL_PULSE_FUNCTIONS
 * takes a macro and applies it to each name. PulseLibrary applies it to declare one pointer field
 * per name, and load() in pulse_library.cpp applies it again to look each name up with dlsym in
 * the opened library. The pulse headers are included so that each name has a declaration for
 * decltype to take the pointer's type from. PulsePcmOutput then calls through the table, as
 * pulse().pa_stream_write(...) and the like.
 */
#pragma once

#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

// Every function of the sound server's client library that our stream calls.
#define KORVEL_PULSE_FUNCTIONS(F)                                                                  \
    F(pa_bytes_to_usec)                                                                            \
    F(pa_context_connect)                                                                          \
    F(pa_context_disconnect)                                                                       \
    F(pa_context_get_state)                                                                        \
    F(pa_context_new)                                                                              \
    F(pa_context_rttime_new)                                                                       \
    F(pa_context_rttime_restart)                                                                   \
    F(pa_context_set_state_callback)                                                               \
    F(pa_context_unref)                                                                            \
    F(pa_operation_cancel)                                                                         \
    F(pa_operation_unref)                                                                          \
    F(pa_rtclock_now)                                                                              \
    F(pa_stream_connect_playback)                                                                  \
    F(pa_stream_cork)                                                                              \
    F(pa_stream_disconnect)                                                                        \
    F(pa_stream_drain)                                                                             \
    F(pa_stream_flush)                                                                             \
    F(pa_stream_get_latency)                                                                       \
    F(pa_stream_get_state)                                                                         \
    F(pa_stream_new)                                                                               \
    F(pa_stream_set_state_callback)                                                                \
    F(pa_stream_set_write_callback)                                                                \
    F(pa_stream_unref)                                                                             \
    F(pa_stream_update_timing_info)                                                                \
    F(pa_stream_writable_size)                                                                     \
    F(pa_stream_write)                                                                             \
    F(pa_threaded_mainloop_free)                                                                   \
    F(pa_threaded_mainloop_get_api)                                                                \
    F(pa_threaded_mainloop_lock)                                                                   \
    F(pa_threaded_mainloop_new)                                                                    \
    F(pa_threaded_mainloop_signal)                                                                 \
    F(pa_threaded_mainloop_start)                                                                  \
    F(pa_threaded_mainloop_stop)                                                                   \
    F(pa_threaded_mainloop_unlock)                                                                 \
    F(pa_threaded_mainloop_wait)                                                                   \
    F(pa_usec_to_bytes)

/// The sound server's client library, loaded when our stream first connects rather than with
/// the program: it and the codec libraries it pulls in were a megabyte of the idle window.
struct PulseLibrary {
// Each listed name becomes a member of the same name, typed as a pointer to that library function
// and null until loaded. For example, pa_stream_write becomes a member of type
// decltype(&::pa_stream_write), so a call through library.pa_stream_write takes the same arguments
// as the library's own function.
#define KORVEL_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    // Expanding the same list here and in the loader keeps the fields and the names looked up in
    // step. A function added to the list is resolved and checked along with the others, and
    // pulseLibrary() returns null if any one of them is missing.
    KORVEL_PULSE_FUNCTIONS(KORVEL_PULSE_POINTER)
#undef KORVEL_PULSE_POINTER
};

/// The library, loaded on the first call (from any thread; later calls wait for it and then
/// return at once). Null when it or one of its functions is missing.
const PulseLibrary *pulseLibrary();
