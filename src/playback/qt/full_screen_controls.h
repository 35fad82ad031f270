#pragma once

#include <chrono>

#include <QObject>
#include <QPoint>
#include <QTimer>

class QBoxLayout;
class QWidget;

/// At full screen the control strip leaves the layout and lies over the bottom of the
/// picture, shown only while the pointer moves or the controls are used; the pointer hides
/// with it. Back in the area the strip sits below the picture again.
class FullScreenControls : public QObject {
    Q_OBJECT
public:
    /// How long the strip and the pointer stay after the pointer last moved.
    static constexpr std::chrono::milliseconds kDefaultIdle{2000};

    FullScreenControls(QWidget *owner, QWidget *picture, QWidget *strip, QBoxLayout *layout,
                       std::chrono::milliseconds idle = kDefaultIdle);

    void setOverlay(bool on);
    bool isOverlay() const { return m_overlay; }
    /// Shows the strip for a while, with the pointer when it moved.
    void reveal(bool pointer);
    /// The pointer is at global (a move over the picture): only a new place counts.
    void pointerAt(const QPoint &global);
    /// Puts the strip over the bottom of the picture.
    void place();

private:
    void hideIdle();

    QWidget *m_picture;
    QWidget *m_strip;
    QBoxLayout *m_layout;
    bool m_overlay = false;
    QTimer m_idle;
    QTimer m_pointerPoll;
    QPoint m_lastPointer;
};
