#include "playback/vlc/vlc_engine_options.h"

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include <QFile>
#include <QGuiApplication>

namespace {

// General MIDI needs a sound font; the small one is preferred over the system default.
QByteArray soundFontOption()
{
    for (const char *path :
         {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"}) {
        if (QFile::exists(QString::fromLatin1(path)))
            return QByteArray("--soundfont=") + path;
    }
    return {};
}

// Whether the X server lets its clients render on a graphics card of their own (DRI3, or
// the older DRI2). Without either, OpenGL on this display is Mesa's software renderer
// (llvmpipe): over 50 MB of LLVM loaded and every picture converted and drawn through a
// CPU shader emulation, slower than plain X11 drawing with a table-driven YUV conversion.
// A graphics card offers DRI on every current X server and on XWayland, so there the
// engine keeps its own choice (OpenGL, with hardware decoding and scaling).
bool directRenderingOffered()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    bool offered = false;
    for (const char *name : {"DRI3", "DRI2"}) {
        const xcb_query_extension_cookie_t cookie =
            xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
        offered = offered || (reply && reply->present);
        std::free(reply);
    }
    return offered;
}

} // namespace

std::vector<QByteArray> vlcEngineOptions(bool headless, bool videoOutput)
{
    // The engine's own sound output is chosen per item, never at start: making a player
    // opens its output at once, and a sound server that has stopped would hold the UI
    // thread there for half a minute.
    // No Lua: its scripts only read web pages behind network addresses (which the engine
    // never sees: Korvel reads http itself), yet each file opened loads it and tries every
    // script on the file first.
    std::vector<QByteArray> args = {"--quiet",
                                    "--no-video-title-show",
                                    "--no-snapshot-preview",
                                    "--no-metadata-network-access",
                                    "--aout=adummy",
                                    "--no-lua"};
    if (headless) {
        // Nothing is shown: probing graphics hardware would only cost time and print noise.
        args.emplace_back("--avcodec-hw=none");
    }
    if (!videoOutput) {
        args.emplace_back("--vout=dummy");
    } else if (!directRenderingOffered()) {
        // No OpenGL but the software one: the engine then goes on to XVideo where the server
        // has an adaptor (scaled and converted by the card) or else plain X11 through shared
        // memory. The output list itself cannot be given: a player drawing into our window
        // chooses among all outputs by priority, whatever the instance was told, so the
        // OpenGL providers are turned off instead. Decoding on a card needs OpenGL to show
        // its pictures, so it is not tried either.
        args.emplace_back("--gl=none");
        args.emplace_back("--gles2=none");
        args.emplace_back("--avcodec-hw=none");
        // One decoding thread. Each further thread decodes a picture of its own ahead and
        // holds a copy of the decoder's state and two more pictures: for 720p H.264 about
        // 25 MB more while it plays. One core decodes a 720p H.264 picture in about 3 ms, a
        // tenth of the time it has at 30 pictures a second.
        args.emplace_back("--avcodec-threads=1");
        // Plain X11 has the processor scale every picture that is not shown at its own size
        // (fitted, 50 %, 200 %); the engine's default filter (bicubic) cost a 640x360 video
        // fitted to the window more than decoding it. Fast bilinear looks the same at these
        // factors.
        args.emplace_back("--swscale-mode=0");
    }
    const QByteArray soundFont = soundFontOption();
    if (!soundFont.isEmpty())
        args.push_back(soundFont);
    return args;
}
