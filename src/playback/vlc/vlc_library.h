#pragma once

// libVLC (and libvlccore with it) is loaded when the engine is first made, not with the
// program: a window that plays nothing never maps it (0.3 MB resident while idle). The
// functions of libVLC that Korvel calls are defined in vlc_library.cpp, and each finds its
// counterpart in the library at its first call.

/// The library's handle, loaded at the first call and kept; nullptr when it cannot be loaded
/// (then libvlc_new makes no instance).
void *vlcLibrary();
