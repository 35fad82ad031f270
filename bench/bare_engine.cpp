// The floor under the player: libVLC and one X window, nothing else. Given the engine options
// and the window size on the command line, it shows the window, says "ready", and on a line
// "go" on stdin plays the file into the window at its natural size, saying "clicked NS" (the
// monotonic clock) just before. It ends at the file's end or on end of input.
//
//   korvel_bench_bare_engine FILE WIDTH HEIGHT [OPTION...]   (":name=value" for the media)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <vlc/vlc.h>
#include <xcb/xcb.h>

namespace {

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FILE WIDTH HEIGHT [ENGINE OPTION...]\n", argv[0]);
        return 2;
    }
    const char *file = argv[1];
    const auto width = static_cast<uint16_t>(std::atoi(argv[2]));
    const auto height = static_cast<uint16_t>(std::atoi(argv[3]));
    // Options starting with ':' are the media's, the others the engine instance's.
    std::vector<const char *> options, mediaOptions;
    for (int i = 4; i < argc; ++i)
        (argv[i][0] == ':' ? mediaOptions : options).push_back(argv[i]);

    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t window = xcb_generate_id(x);
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(x, window);
    xcb_flush(x);

    libvlc_instance_t *vlc = libvlc_new(static_cast<int>(options.size()), options.data());
    if (!vlc) {
        std::fprintf(stderr, "libVLC did not start\n");
        return 2;
    }
    libvlc_media_player_t *player = libvlc_media_player_new(vlc);
    libvlc_media_player_set_xwindow(player, window);
    libvlc_video_set_key_input(player, 0);
    libvlc_video_set_mouse_input(player, 0);
    libvlc_video_set_scale(player, 1.0f);
    std::printf("ready\n");
    std::fflush(stdout);

    char line[64];
    if (!std::fgets(line, sizeof line, stdin) || std::strncmp(line, "go", 2) != 0)
        return 0;
    std::printf("clicked %lld\n", monotonicNs());
    std::fflush(stdout);
    libvlc_media_t *media = libvlc_media_new_path(vlc, file);
    for (const char *option : mediaOptions)
        libvlc_media_add_option(media, option);
    libvlc_media_player_set_media(player, media);
    libvlc_media_player_play(player);
    // Until the end of the file or of our input.
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 100) > 0 &&
            (!std::fgets(line, sizeof line, stdin) || !std::strncmp(line, "quit", 4)))
            break;
        const libvlc_state_t state = libvlc_media_player_get_state(player);
        if (state == libvlc_Ended || state == libvlc_Error)
            break;
    }
    libvlc_media_player_stop(player);
    libvlc_media_release(media);
    libvlc_media_player_release(player);
    libvlc_release(vlc);
    xcb_disconnect(x);
    return 0;
}
