#include "playback/vlc/vlc_video_windows.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <xcb/xcb.h>

namespace {

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

quint32 blackPixel(xcb_connection_t *connection)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->black_pixel : 0;
}

} // namespace

VlcVideoWindows::VlcVideoWindows(quintptr parent) : m_parent(static_cast<quint32>(parent))
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || m_parent == 0)
        return;
    // What the windows do not cover is filled with black by the X server itself at once, so
    // no frame stays behind beside the picture, whatever order the engine draws and moves in.
    const uint32_t black[] = {blackPixel(connection)};
    xcb_change_window_attributes(connection, m_parent, XCB_CW_BACK_PIXEL, black);
    xcb_flush(connection);
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (window->handle() && quint32(window->winId()) == m_parent) {
            m_parentWindow = window;
            window->installEventFilter(this);
            break;
        }
    }
}

VlcVideoWindows::~VlcVideoWindows()
{
    // Destroying the windows under a player that still draws would only end its drawing in
    // errors; those left go with the parent.
    destroyUnowned();
}

quint32 VlcVideoWindows::make(const std::shared_ptr<const void> &owner)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || m_parent == 0)
        return 0;
    destroyUnowned();
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, m_parent), nullptr);
    if (!geometry)
        return 0;
    const uint16_t width = std::max<uint16_t>(geometry->width, 1);
    const uint16_t height = std::max<uint16_t>(geometry->height, 1);
    free(geometry);
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {blackPixel(connection)};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, m_parent, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                      values);
    xcb_flush(connection);
    m_windows.push_back({window, owner});
    return window;
}

void VlcVideoWindows::showOnly(quint32 window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    for (const Entry &entry : m_windows) {
        if (entry.window != window)
            xcb_unmap_window(connection, entry.window);
    }
    if (window != 0) {
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        xcb_map_window(connection, window);
    }
    xcb_flush(connection);
}

bool VlcVideoWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parentWindow && event->type() == QEvent::Resize)
        resizeAll();
    return QObject::eventFilter(watched, event);
}

void VlcVideoWindows::resizeAll()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !m_parentWindow)
        return;
    destroyUnowned();
    const QSize size = m_parentWindow->size() * m_parentWindow->devicePixelRatio();
    const uint32_t values[] = {uint32_t(std::max(size.width(), 1)),
                               uint32_t(std::max(size.height(), 1))};
    for (const Entry &entry : m_windows)
        xcb_configure_window(connection, entry.window,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(connection);
}

// A window is destroyed only once its player is gone (let go on the thread that stops
// players), never under a player that may still draw.
void VlcVideoWindows::destroyUnowned()
{
    xcb_connection_t *connection = x11Connection();
    auto gone = [](const Entry &entry) { return entry.owner.expired(); };
    if (connection) {
        for (const Entry &entry : m_windows) {
            if (gone(entry))
                xcb_destroy_window(connection, entry.window);
        }
        xcb_flush(connection);
    }
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(), gone), m_windows.end());
}
