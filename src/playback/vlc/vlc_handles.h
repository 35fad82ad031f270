#pragma once

#include <memory>

#include <vlc/vlc.h>

// One owner per libVLC handle, each released with its own function.
struct VlcInstanceRelease {
    void operator()(libvlc_instance_t *p) const { libvlc_release(p); }
};
struct VlcPlayerRelease {
    void operator()(libvlc_media_player_t *p) const { libvlc_media_player_release(p); }
};
struct VlcMediaRelease {
    void operator()(libvlc_media_t *p) const { libvlc_media_release(p); }
};
struct VlcMediaListRelease {
    void operator()(libvlc_media_list_t *p) const { libvlc_media_list_release(p); }
};

using VlcInstancePtr = std::unique_ptr<libvlc_instance_t, VlcInstanceRelease>;
using VlcPlayerPtr = std::unique_ptr<libvlc_media_player_t, VlcPlayerRelease>;
using VlcMediaPtr = std::unique_ptr<libvlc_media_t, VlcMediaRelease>;
using VlcMediaListPtr = std::unique_ptr<libvlc_media_list_t, VlcMediaListRelease>;
