#include "playback/vlc/vlc_video_windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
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

// Asks the X server to keep `window`'s contents, its children's too, in a picture of their
// own and put them on the screen itself (Composite's automatic redirection): what the
// engine draws there while another window covers it is kept, and shown as soon as the window
// is raised. False where the server has no Composite extension.
bool keepContents(xcb_connection_t *connection, xcb_window_t window)
{
    static xcb_extension_t composite = {"Composite", 0};
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &composite);
    if (!extension || !extension->present)
        return false;
    // RedirectWindow (minor opcode 1), update Automatic (0), as the extension's protocol spells
    // it; libxcb fills in the major opcode and the length.
    struct {
        uint8_t majorOpcode;
        uint8_t minorOpcode;
        uint16_t length;
        uint32_t window;
        uint8_t update;
        uint8_t pad[3];
    } request = {0, 1, 0, window, 0, {0, 0, 0}};
    static const xcb_protocol_request_t protocol = {1, &composite, 1, 1};
    iovec parts[4] = {};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    xcb_send_request(connection, 0, parts + 2, &protocol);
    return true;
}

xcb_extension_t damageExtension = {"DAMAGE", 0};

// Sends a request of the DAMAGE extension: `words` after its header, as its protocol spells
// them (libxcb fills in the major opcode and the length).
unsigned damageRequest(xcb_connection_t *connection, uint8_t minorOpcode,
                       std::initializer_list<uint32_t> words, bool reply)
{
    uint32_t request[4] = {uint32_t(minorOpcode) << 8, 0, 0, 0};
    std::copy(words.begin(), words.end(), request + 1);
    const xcb_protocol_request_t protocol = {1, &damageExtension, minorOpcode, uint8_t(!reply)};
    iovec parts[4] = {};
    parts[2].iov_base = request;
    parts[2].iov_len = (1 + words.size()) * sizeof(uint32_t);
    return xcb_send_request(connection, reply ? XCB_REQUEST_CHECKED : 0, parts + 2, &protocol);
}

// The first event code of the DAMAGE extension, told when something is drawn into a window
// watched; -1 where the server has none. The extension answers only a client that has told it
// its version first.
int damageEvents(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(connection, &damageExtension);
    if (!extension || !extension->present)
        return -1;
    // QueryVersion (minor opcode 0): version 1.1.
    const unsigned sequence = damageRequest(connection, 0, {1, 1}, true);
    xcb_generic_error_t *error = nullptr;
    void *reply = xcb_wait_for_reply(connection, sequence, &error);
    const bool answered = reply != nullptr;
    free(reply);
    free(error);
    return answered ? extension->first_event : -1;
}

// How long a window whose player has a video output waits for that output to place its
// picture before it takes over from the held one all the same: an output drawing straight
// into our window (OpenGL) places nothing, and the one that does places it within a frame
// or two of opening.
constexpr std::chrono::milliseconds kPlaceWait{400};
// How long a window whose picture is placed waits for the engine to draw a picture there once
// more: until then what it shows was drawn before the picture was placed and has been moved
// (or left at a size the picture no longer has). The engine draws again as the item starts
// to play, which its reading ahead puts a few hundred milliseconds after the first picture.
constexpr std::chrono::milliseconds kDrawnWait{1500};
// From the picture's placing to the window taking over: the engine draws its first picture
// as it places it, and where the server keeps the window's contents that picture is shown
// the moment the window comes up.
constexpr std::chrono::milliseconds kDrawWait{50};

// Whether a window at `geometry` sits in the middle of an area of `size`, as the engine places
// its picture at any scale (the border counted in, a pixel either way for rounding).
bool centred(const QRect &geometry, int border, const QSize &size)
{
    return qAbs(2 * geometry.x() + geometry.width() + 2 * border - size.width()) <= 1 &&
           qAbs(2 * geometry.y() + geometry.height() + 2 * border - size.height()) <= 1;
}

} // namespace

VlcVideoWindows::VlcVideoWindows(quintptr parent) : m_parent(static_cast<quint32>(parent))
{
    m_placeWait.setSingleShot(true);
    connect(&m_placeWait, &QTimer::timeout, this, [this] { takeOver(true); });
    xcb_connection_t *connection = x11Connection();
    if (!connection || m_parent == 0)
        return;
    // What the windows do not cover is filled with black by the X server itself at once, so
    // no frame stays behind beside the picture, whatever order the engine draws and moves in.
    const uint32_t black[] = {blackPixel(connection)};
    xcb_change_window_attributes(connection, m_parent, XCB_CW_BACK_PIXEL, black);
    xcb_flush(connection);
    m_damageEvent = damageEvents(connection);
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
    m_size = QSize(width, height);
    const xcb_window_t window = xcb_generate_id(connection);
    // Told of what happens to the windows the engine's output makes inside it: where it puts
    // its picture.
    const uint32_t values[] = {blackPixel(connection), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, m_parent, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const bool kept = keepContents(connection, window);
    // Told when anything is drawn into it (DamageCreate, minor opcode 1, level NonEmpty: once
    // until the damage is taken back). The server frees it with the window.
    quint32 damage = 0;
    if (kept && m_damageEvent >= 0) {
        damage = xcb_generate_id(connection);
        damageRequest(connection, 1, {damage, window, 3}, false);
    }
    xcb_flush(connection);
    m_windows.push_back({window, owner, {}, false, kept, 0, damage, false});
    return window;
}

VlcVideoWindows::Entry *VlcVideoWindows::find(quint32 window)
{
    const auto it = std::find_if(m_windows.begin(), m_windows.end(),
                                 [window](const Entry &entry) { return entry.window == window; });
    return it == m_windows.end() ? nullptr : &*it;
}

void VlcVideoWindows::showOnly(quint32 window)
{
    show(window, true);
}

void VlcVideoWindows::takeUp(quint32 window)
{
    show(window, false);
}

void VlcVideoWindows::showBehind(quint32 window)
{
    xcb_connection_t *connection = x11Connection();
    Entry *entry = find(window);
    if (!connection || !entry || window == m_shown || window == m_held)
        return;
    entry->placed = false;
    setBackground(window, false);
    // Beneath the window on top (the held one while a picture is held), so that nothing of it
    // is seen; mapped, so that the server keeps what is drawn into it.
    mapBeneath(window, m_held != 0 ? m_held : m_shown, XCB_STACK_MODE_BELOW);
    xcb_flush(connection);
}

// Maps `window` just beneath `over`, or where `mode` puts it among the others without one.
void VlcVideoWindows::mapBeneath(quint32 window, quint32 over, uint32_t mode)
{
    xcb_connection_t *connection = x11Connection();
    const uint32_t stack[] = {over, XCB_STACK_MODE_BELOW};
    const uint32_t alone[] = {mode};
    if (over != 0)
        xcb_configure_window(connection, window,
                             XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, stack);
    else
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, alone);
    xcb_map_window(connection, window);
}

// `fresh`: the window's player starts over, and its picture is to be placed anew.
void VlcVideoWindows::show(quint32 window, bool fresh)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    m_shown = window;
    m_waitingForPlace = false;
    m_placeWait.stop();
    if (Entry *entry = find(window); entry && fresh)
        entry->placed = false;
    if (window != 0 && window == m_held) {
        // The player holding the picture is taken up again: its output starts over in the
        // same window, which must not keep anything it does not draw.
        setBackground(window, false);
        xcb_clear_area(connection, 0, window, 0, 0, 0, 0);
        m_held = 0;
    }
    if (window != 0) {
        setBackground(window, false);
        // Under a held picture the window comes up beneath it, out of sight: what the engine's
        // output draws there before it has placed its picture is never seen. Mapped before the
        // others go: between the two the window they sit in would show, painted black by the
        // server.
        mapBeneath(window, m_held, XCB_STACK_MODE_ABOVE);
    }
    for (const Entry &entry : m_windows) {
        if (entry.window != window && entry.window != m_held)
            xcb_unmap_window(connection, entry.window);
    }
    xcb_flush(connection);
}

void VlcVideoWindows::holdPicture(bool blank)
{
    m_holding = true;
    m_waitingForPlace = false;
    m_placeWait.stop();
    if (m_held != 0 && m_held != m_shown) {
        // A hold not let go yet (the item between showed nothing): the older picture stays.
        return;
    }
    m_held = m_shown;
    const Entry *held = find(m_held);
    m_heldBlank = blank || (held && !held->placed);
    // The engine's video output destroys the window it drew in when it closes, away from
    // here: ours under it then paints nothing over the last frame. A blank one stays black,
    // whatever an output still closing leaves.
    if (m_held != 0 && !blank)
        setBackground(m_held, true);
    if (xcb_connection_t *connection = x11Connection())
        xcb_flush(connection);
}

void VlcVideoWindows::letPictureGo(bool pictureOut)
{
    m_holding = false;
    if (m_held == 0)
        return;
    Entry *shown = find(m_shown);
    if (pictureOut && shown) {
        // An output with no window of its own in ours (OpenGL) draws straight into ours,
        // where nothing is placed: it takes over once it has drawn. (A window of its own
        // made after this puts the placing back to wait for.)
        if (!shown->placed && shown->children == 0 && shown->damage != 0)
            placed(m_shown, {});
        // Over no picture, the picture as placed is as good as any drawn after.
        const bool drawnEnough = m_heldBlank || shown->damage == 0 || shown->drawn;
        if (!shown->placed || !drawnEnough) {
            m_waitingForPlace = true;
            m_placeWait.start(!shown->placed ? kPlaceWait : kDrawnWait);
            return;
        }
    }
    takeOver(pictureOut);
}

// The shown window comes up in the held one's place, which goes. `pictureOut`: the shown
// window's player has a picture to draw.
void VlcVideoWindows::takeOver(bool pictureOut)
{
    m_waitingForPlace = false;
    m_placeWait.stop();
    xcb_connection_t *connection = x11Connection();
    const quint32 held = std::exchange(m_held, 0);
    if (!connection || held == 0)
        return;
    const Entry *shown = find(m_shown);
    const Entry *before = find(held);
    // What the new picture's window shows until the engine draws in it again: the held
    // picture where that lay exactly there (the two join without a seam), black anywhere
    // else (never a piece of the old picture cut to the new one's shape).
    const bool samePlace = pictureOut && shown && before && shown->placed && before->placed &&
                           shown->picture == before->picture;
    // Where the server keeps the window's contents it shows what the engine drew, black
    // where it drew nothing yet.
    if (shown && !shown->kept && !samePlace) {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, m_shown), nullptr);
        const xcb_window_t *children = tree ? xcb_query_tree_children(tree) : nullptr;
        const uint32_t black[] = {blackPixel(connection)};
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i)
            xcb_change_window_attributes(connection, children[i], XCB_CW_BACK_PIXEL, black);
        free(tree);
    }
    if (m_shown != 0) {
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection, m_shown, XCB_CONFIG_WINDOW_STACK_MODE, above);
    }
    if (held != m_shown) {
        xcb_unmap_window(connection, held);
        setBackground(held, false);
    } else {
        setBackground(held, false);
        xcb_clear_area(connection, 0, held, 0, 0, 0, 0);
    }
    xcb_flush(connection);
}

void VlcVideoWindows::placed(quint32 window, const QRect &geometry)
{
    Entry *entry = find(window);
    if (!entry)
        return;
    entry->picture = geometry;
    entry->placed = true;
    entry->drawn = false;
    if (m_waitingForPlace && window == m_shown && m_heldBlank) {
        takeOver(true);
        return;
    }
    if (entry->damage != 0) {
        // What was drawn before counts for nothing (DamageSubtract, minor opcode 3, repair
        // and parts None): the window takes over once the engine draws in it again.
        if (xcb_connection_t *connection = x11Connection()) {
            entry->emptied = damageRequest(connection, 3, {entry->damage, 0, 0}, false);
            xcb_flush(connection);
        }
        if (m_waitingForPlace && window == m_shown)
            m_placeWait.start(kDrawnWait);
        return;
    }
    if (m_waitingForPlace && window == m_shown)
        m_placeWait.start(entry->kept ? kDrawWait : std::chrono::milliseconds(0));
    // Nothing tells of drawing here: placed is as near as can be told.
    if (m_pictureReport)
        m_pictureReport(window);
}

void VlcVideoWindows::outputOpened(quint32 window)
{
    const Entry *entry = find(window);
    if (entry && !entry->placed && entry->children == 0 && entry->damage != 0)
        placed(window, {});
}

// Where the engine's output puts the window it makes inside one of ours.
bool VlcVideoWindows::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const int type = event->response_type & ~0x80;
    if (m_damageEvent >= 0 && type == m_damageEvent) {
        // DamageNotify: the drawable after its header's level and sequence.
        const auto *words = reinterpret_cast<const uint32_t *>(event);
        Entry *entry = find(words[1]);
        // Only what the server told after it had emptied the damage at the placing: one told
        // before may still be on its way when the placing is taken in.
        if (!entry || !entry->placed || int16_t(event->sequence - uint16_t(entry->emptied)) < 0)
            return false;
        const bool first = !entry->drawn;
        entry->drawn = true;
        if (m_waitingForPlace && entry->window == m_shown)
            takeOver(true);
        if (first && m_pictureReport)
            m_pictureReport(entry->window);
        return false;
    }
    switch (type) {
    case XCB_CREATE_NOTIFY: {
        // A new output starts over: its window is made in the corner of ours, and placed
        // once the output has learnt our size.
        const auto *create = reinterpret_cast<const xcb_create_notify_event_t *>(event);
        if (Entry *entry = find(create->parent)) {
            entry->placed = false;
            entry->drawn = false;
            ++entry->children;
        }
        return false;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroy = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        Entry *entry = destroy->event != destroy->window ? find(destroy->event) : nullptr;
        if (entry && entry->children > 0)
            --entry->children;
        return false;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (configure->event == configure->window || !find(configure->event))
            return false;
        const QRect geometry(configure->x, configure->y, configure->width, configure->height);
        // Placed where it stays: in the middle of ours. Anywhere else it was placed for a
        // size the output has not yet learnt is not ours, and moves again.
        if (centred(geometry, configure->border_width, m_size))
            placed(configure->event, geometry);
        else if (Entry *entry = find(configure->event))
            entry->placed = false;
        return false;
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
    m_size = QSize(std::max(size.width(), 1), std::max(size.height(), 1));
    if (m_held != 0) {
        // A held picture does not follow the window's size: it goes, black.
        setBackground(m_held, false);
        xcb_clear_area(connection, 0, m_held, 0, 0, 0, 0);
    }
    const uint32_t values[] = {uint32_t(m_size.width()), uint32_t(m_size.height())};
    for (Entry &entry : m_windows) {
        entry.placed = false;
        xcb_configure_window(connection, entry.window,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    }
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
            if (entry.window == m_held)
                m_held = 0;
        }
        xcb_flush(connection);
    }
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(), gone), m_windows.end());
}
