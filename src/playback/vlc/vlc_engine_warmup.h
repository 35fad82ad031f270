#pragma once

#include <QObject>

#include "playback/vlc/vlc_handles.h"

/// Has the engine open two tiny files of the commonest kinds (an MP3, an MPEG program stream
/// with picture and sound) in the background, without playing them. Opening its first file
/// the engine loads dozens of plug-ins while it tries which one reads it (disc readers,
/// archive readers, every container and packetizer before the right one): hundreds of
/// milliseconds on a busy machine, twice the whole start of a file once they are loaded.
/// Done here the user's first double-click finds them loaded. Once per engine instance; what it
/// makes is a child of owner, and lets the files go once the engine has read them.
void warmUpVlcEngine(const VlcSharedInstance &instance, QObject *owner);
