#include "playback/vlc/vlc_video_windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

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

// How long the engine's output must leave its window alone before it counts as up: it makes
// its window, and again, within tens of milliseconds of its start.
constexpr std::chrono::milliseconds kSettle{250};

} // namespace

VlcVideoWindows::VlcVideoWindows(quintptr parent) : m_parent(static_cast<quint32>(parent))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettle);
    connect(&m_settle, &QTimer::timeout, this, &VlcVideoWindows::settle);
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
    qApp->installNativeEventFilter(this);
}

VlcVideoWindows::~VlcVideoWindows()
{
    // Destroying the windows under a player that still draws would only end its drawing in
    // errors; those left go with the parent.
    if (qApp)
        qApp->removeNativeEventFilter(this);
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
    m_shown = window;
    m_settle.stop();
    if (window != 0) {
        // Under a hold the window comes up painting nothing, and the window the engine's
        // output makes inside it is mapped by us (see nativeEventFilter): neither paints
        // black over the held picture before the first frame is drawn.
        setBackground(window, m_holding);
        redirectChildren(window, m_holding);
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        // Mapped before the others go: between the two the window they sit in would show,
        // painted black by the server.
        xcb_map_window(connection, window);
    }
    for (const Entry &entry : m_windows) {
        if (entry.window != window)
            xcb_unmap_window(connection, entry.window);
    }
    xcb_flush(connection);
}

void VlcVideoWindows::holdPicture()
{
    m_holding = true;
    m_settle.stop();
    // The engine's video output destroys the window it drew in when it closes, away from
    // here: ours under it then paints nothing over the last frame.
    if (m_shown != 0)
        setBackground(m_shown, true);
    if (xcb_connection_t *connection = x11Connection())
        xcb_flush(connection);
}

void VlcVideoWindows::letPictureGo(bool pictureOut)
{
    const bool held = m_holding;
    m_holding = false;
    if (!held || m_shown == 0)
        return;
    if (pictureOut) {
        // The engine's output comes up in steps (it may make its window more than once
        // before it draws): the window turns black around the picture once it has settled,
        // and until then nothing paints black over the held picture.
        m_settle.start();
        return;
    }
    m_settle.stop();
    if (xcb_connection_t *connection = x11Connection()) {
        setBackground(m_shown, false);
        xcb_clear_area(connection, 0, m_shown, 0, 0, 0, 0);
        xcb_flush(connection);
    }
}

void VlcVideoWindows::settle()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || m_holding || m_shown == 0)
        return;
    setBackground(m_shown, false);
    // A picture drawn in a window of its own (plain X11, XVideo) leaves ours around it to
    // blacken; one drawn into ours (OpenGL) is left alone, its frame covering all.
    bool around = false;
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, m_shown), nullptr);
    const xcb_window_t *children = tree ? xcb_query_tree_children(tree) : nullptr;
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree) && !around; ++i) {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        around = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
    }
    free(tree);
    // Only the window's own area: a window inside it keeps its picture.
    if (around)
        xcb_clear_area(connection, 0, m_shown, 0, 0, 0, 0);
    xcb_flush(connection);
}

void VlcVideoWindows::redirectChildren(quint32 window, bool on)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const uint32_t mask[] = {on ? uint32_t(XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) : 0u};
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, mask);
}

bool VlcVideoWindows::isOurs(quint32 window) const
{
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [window](const Entry &entry) { return entry.window == window; });
}

// What the engine's output asks of the window it makes inside one of ours, while we hold that
// window's requests: mapping it, without its black background, and placing it as asked.
bool VlcVideoWindows::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    xcb_connection_t *connection = x11Connection();
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & ~0x80) {
    case XCB_MAP_REQUEST: {
        const auto *map = reinterpret_cast<const xcb_map_request_event_t *>(event);
        if (!connection || !isOurs(map->parent))
            return false;
        setBackground(map->window, true);
        xcb_map_window(connection, map->window);
        if (m_settle.isActive() && map->parent == m_shown)
            m_settle.start();
        xcb_flush(connection);
        return true;
    }
    case XCB_CONFIGURE_REQUEST: {
        const auto *configure = reinterpret_cast<const xcb_configure_request_event_t *>(event);
        if (!connection || !isOurs(configure->parent))
            return false;
        // The values in the order of their bits in the mask, as the request carries them.
        const std::pair<uint16_t, uint32_t> fields[] = {
            {XCB_CONFIG_WINDOW_X, uint32_t(configure->x)},
            {XCB_CONFIG_WINDOW_Y, uint32_t(configure->y)},
            {XCB_CONFIG_WINDOW_WIDTH, configure->width},
            {XCB_CONFIG_WINDOW_HEIGHT, configure->height},
            {XCB_CONFIG_WINDOW_BORDER_WIDTH, configure->border_width},
            {XCB_CONFIG_WINDOW_SIBLING, configure->sibling},
            {XCB_CONFIG_WINDOW_STACK_MODE, configure->stack_mode},
        };
        uint32_t values[std::size(fields)];
        uint16_t mask = 0;
        int count = 0;
        for (const auto &[bit, value] : fields) {
            if (configure->value_mask & bit) {
                mask |= bit;
                values[count++] = value;
            }
        }
        xcb_configure_window(connection, configure->window, mask, values);
        if (m_settle.isActive() && configure->parent == m_shown)
            m_settle.start();
        xcb_flush(connection);
        return true;
    }
    default:
        return false;
    }
}

void VlcVideoWindows::setBackground(quint32 window, bool none)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const uint32_t values[] = {none ? uint32_t(XCB_BACK_PIXMAP_NONE) : blackPixel(connection)};
    xcb_change_window_attributes(connection, window, none ? XCB_CW_BACK_PIXMAP : XCB_CW_BACK_PIXEL,
                                 values);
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
            if (!gone(entry))
                continue;
            xcb_destroy_window(connection, entry.window);
            if (entry.window == m_shown)
                m_shown = 0;
        }
        xcb_flush(connection);
    }
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(), gone), m_windows.end());
}
