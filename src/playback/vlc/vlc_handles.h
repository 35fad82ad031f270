#pragma once

#include <memory>
#include <vector>

#include <QByteArray>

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

/// The engine instance is shared: see sharedVlcInstance().
using VlcSharedInstance = std::shared_ptr<libvlc_instance_t>;
using VlcPlayerPtr = std::unique_ptr<libvlc_media_player_t, VlcPlayerRelease>;
using VlcMediaPtr = std::unique_ptr<libvlc_media_t, VlcMediaRelease>;
using VlcMediaListPtr = std::unique_ptr<libvlc_media_list_t, VlcMediaListRelease>;

/// The one engine instance of the process for these start options, made on first use and
/// kept until the process ends. Releasing the last instance unloads the engine's plugins,
/// and the MIDI synthesiser's sound-font library cannot be loaded a second time in the same
/// process (it registers its types with GLib once): a second player would then hang.
/// Returns null when the engine cannot start.
VlcSharedInstance sharedVlcInstance(const std::vector<QByteArray> &options);
