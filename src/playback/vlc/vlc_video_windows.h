#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWindow>

/// The windows the engine's players draw into, one of our own per player, inside the native
/// window video is shown in. The engine lets one window be drawn in by one video output at a
/// time, and a player stopping away from the UI thread keeps its output until it is let go:
/// a new player drawing into the same window would show nothing. So each player gets a window
/// of its own, the one in use is the only one shown, and each follows the size of the window
/// they sit in.
///
/// From one video to the next the old window stays on top with its last frame while the new
/// one comes up under it; the new one takes over once the engine's output has placed its
/// picture in it. That output draws its first picture before it knows where the picture
/// goes, and moves it after: seen from the start, it would show offset and cut over the old
/// frame. The X server keeps each window's contents (Composite), so the first picture, drawn
/// out of sight, is there the moment the window comes up.
class VlcVideoWindows : public QObject, public QAbstractNativeEventFilter {
public:
    /// Windows inside `parent`, a native window of this process on the X server.
    explicit VlcVideoWindows(quintptr parent);
    ~VlcVideoWindows() override;
    VlcVideoWindows(const VlcVideoWindows &) = delete;
    VlcVideoWindows &operator=(const VlcVideoWindows &) = delete;

    /// A new window, the size of the parent, for the player that `owner` lives as long as;
    /// 0 when none could be made (no X server). Destroyed once that player is gone.
    quint32 make(const std::shared_ptr<const void> &owner);
    /// Shows `window` on top alone: no frame of a player handed over stays over the next
    /// one or beside it, and a player taken up again is seen again. While a picture is held
    /// the window comes up under the one holding it instead, out of sight until the hold is
    /// let go.
    void showOnly(quint32 window);
    /// Shows `window` beneath the one in use, out of sight: a player opened ahead draws its
    /// first picture there, kept by the server, ready for takeUp().
    void showBehind(quint32 window);
    /// `window`, shown beneath, becomes the one in use as showOnly() makes it, the picture its
    /// player placed there kept where it is.
    void takeUp(quint32 window);
    /// Keeps what the shown window shows on the screen, through its player's video output
    /// closing and the next window being shown, until it is let go. `blank`: what it shows is
    /// no picture (its player's was let go with a stop): it stays black, and the next window
    /// takes over once its picture is placed, as over a window where none was ever placed.
    void holdPicture(bool blank = false);
    /// Lets the held picture go. `pictureOut`: the shown window's player has a video output,
    /// and its window takes the held one's place once that output has put its picture where
    /// it stays (or after a bounded wait); otherwise at once, black.
    void letPictureGo(bool pictureOut);
    /// The player drawing into `window` has its video output. One that made no window of its
    /// own in ours (OpenGL) draws straight into ours, where nothing is placed: its next
    /// drawing there counts as its picture placed and drawn.
    void outputOpened(quint32 window);
    /// Told, with the window, each time an output's picture in one of ours has been drawn
    /// after it was placed where it stays (without DAMAGE: as it is placed).
    void setPictureReport(std::function<void(quint32 window)> report)
    {
        m_pictureReport = std::move(report);
    }
    /// Whether a picture is held.
    bool holding() const { return m_holding; }
    /// The window on top keeping the held picture; 0 for none.
    quint32 heldWindow() const { return m_held; }
    /// Windows made and not destroyed yet.
    int count() const { return int(m_windows.size()); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        quint32 window;
        std::weak_ptr<const void> owner;
        // Where the engine's output last put its picture window inside this one; valid once
        // it has been placed (not merely made) since the window was last shown.
        QRect picture;
        bool placed = false;
        bool kept = false;    // the X server keeps its contents (see keepContents)
        int children = 0;     // windows the engine's outputs made in it and have not destroyed
        quint32 damage = 0;   // what tells of drawing in it (DAMAGE), 0 without
        bool drawn = false;   // drawn in since it was placed
        unsigned emptied = 0; // the request that emptied its damage at the placing
    };
    void show(quint32 window, bool fresh);
    void mapBeneath(quint32 window, quint32 over, uint32_t mode);
    void destroyUnowned();
    void resizeAll();

    Entry *find(quint32 window);
    void placed(quint32 window, const QRect &geometry);
    void takeOver(bool pictureOut);
    void setBackground(quint32 window, bool none);

    quint32 m_parent = 0;
    QSize m_size;        // of the parent, as the windows were last sized
    quint32 m_shown = 0; // the window showOnly() showed last
    // The window keeping the last picture on top while the shown one comes up under it.
    quint32 m_held = 0;
    bool m_holding = false;
    // What is held is no picture: no output ever placed one in that window since it was
    // shown (a sound-only item's). The next window need not wait for a picture drawn anew.
    bool m_heldBlank = false;
    // The hold was let go and the shown window waits for its picture to be placed.
    bool m_waitingForPlace = false;
    QTimer m_placeWait;
    int m_damageEvent = -1;           // the DAMAGE extension's first event code, -1 without
    QPointer<QWindow> m_parentWindow; // followed for its size
    std::vector<Entry> m_windows;
    std::function<void(quint32)> m_pictureReport;
};
