#pragma once

#include <memory>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

/// The windows the engine's players draw into, one of our own per player, inside the native
/// window video is shown in. The engine lets one window be drawn in by one video output at a
/// time, and a player stopping away from the UI thread keeps its output until it is let go:
/// a new player drawing into the same window would show nothing. So each player gets a window
/// of its own, the one in use is the only one shown, and each follows the size of the window
/// they sit in.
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
    /// the window comes up without painting anything, the held picture staying until the
    /// player draws over it.
    void showOnly(quint32 window);
    /// Keeps what the shown window shows on the screen, through its player's video output
    /// closing and the next window being shown, until it is let go.
    void holdPicture();
    /// Lets the held picture go: what no picture covers in the shown window turns black.
    /// `pictureOut`: its player has a video output, whose frame is drawn over the held
    /// picture (only what is around it turns black); otherwise all of it turns black.
    void letPictureGo(bool pictureOut);
    /// Whether a picture is held.
    bool holding() const { return m_holding; }
    /// Windows made and not destroyed yet.
    int count() const { return int(m_windows.size()); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        quint32 window;
        std::weak_ptr<const void> owner;
    };
    void destroyUnowned();
    void resizeAll();

    void settle();
    void setBackground(quint32 window, bool none);
    void redirectChildren(quint32 window, bool on);
    bool isOurs(quint32 window) const;

    quint32 m_parent = 0;
    quint32 m_shown = 0; // the window showOnly() showed last
    bool m_holding = false;
    // After a hold was let go: the picture's output has settled, and what is around it
    // turns black.
    QTimer m_settle;
    QPointer<QWindow> m_parentWindow; // followed for its size
    std::vector<Entry> m_windows;
};
