#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QWindow>

/// The windows the engine's players draw into, one of our own per player, inside the native
/// window video is shown in. The engine lets one window be drawn in by one video output at a
/// time, and a player stopping away from the UI thread keeps its output until it is let go:
/// a new player drawing into the same window would show nothing. So each player gets a window
/// of its own, the one in use is the only one shown, and each follows the size of the window
/// they sit in.
class VlcVideoWindows : public QObject {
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
    /// one or beside it, and a player taken up again is seen again.
    void showOnly(quint32 window);
    /// Windows made and not destroyed yet.
    int count() const { return int(m_windows.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        quint32 window;
        std::weak_ptr<const void> owner;
    };
    void destroyUnowned();
    void resizeAll();

    quint32 m_parent = 0;
    QPointer<QWindow> m_parentWindow; // followed for its size
    std::vector<Entry> m_windows;
};
