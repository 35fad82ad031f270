#pragma once

#include <QByteArray>

#include <vlc/vlc.h>

/// The media engine and the libraries it loads (the MIDI synthesiser, the graphics drivers)
/// print their own chatter on standard error. It stays off the terminal unless the user asks
/// for it with KORVEL_ENGINE_LOG (1: the engine's notices, warnings and errors; 2: its debug
/// messages too). Korvel's own messages are left alone.

/// True when the user asked for the engine's log.
bool engineLogWanted();

/// Turns off the chatter of the graphics libraries the engine loads, unless the log was asked
/// for. Sets environment variables: call it before the program starts other threads (it is
/// also called when the first engine starts). Calling it again does nothing.
void quietEngineLibraries();

/// Routes the engine's own log of instance to standard error when it was asked for, and
/// nowhere otherwise; otherwise also silences the MIDI synthesiser the engine will load.
void routeEngineLog(libvlc_instance_t *instance);

/// A media option that keeps the engine from trying hardware decoders that are not
/// installed (each try prints a line of its own); empty when there is nothing to skip.
QByteArray hardwareDecoderOption();
