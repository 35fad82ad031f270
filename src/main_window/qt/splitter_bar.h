#pragma once

#include <QLabel>
#include <QPointer>

class SplitterGrip;

/// Label1: the bar between the playlist and the player. Reports presses, moves and
/// releases with the pointer's x in twips relative to the bar; Qt's implicit grab keeps
/// the moves coming while the button is held, also outside the bar. With the focus on it,
/// the Left and Right keys move it a step as a short drag would.
///
/// The bar is drawn at its own narrow width, but the pointer takes hold of it a few pixels
/// either side too: over the list and the gap through a transparent grip that follows the
/// bar, over the video through watchEdgeOf(). The grip stays under the video: a window of
/// ours over it would hide a strip of the picture.
class SplitterBar : public QLabel {
    Q_OBJECT
public:
    explicit SplitterBar(QWidget *parent = nullptr);
    ~SplitterBar() override;

    /// How far either side of the bar the pointer takes hold of it, in twips.
    static constexpr double kGrabTwips = 90;

    /// Lets the pointer take hold of the bar where widget (a native window beside the bar)
    /// reaches into the grab area.
    void watchEdgeOf(QWidget *widget);

signals:
    void pressed();
    void moved(float xTwips);
    void released();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class SplitterGrip;
    /// The pointer at x pixels from the bar's left edge lies in the grab area.
    bool inGrabArea(double x) const;
    /// A press beside the bar at x pixels from its left edge, and a move to x while held.
    void takeHold(double x);
    void moveHeld(double x);
    void placeGrip();

    /// A sibling: the parent may delete it first (raising a widget reorders the children).
    QPointer<SplitterGrip> m_grip;
    double m_holdOffset = 0;
    /// The widget beside the bar that holds the watched edge; the grip stays under it.
    QPointer<QWidget> m_edgeOwner;
    QList<QPointer<QWidget>> m_edgeCursorSet;
};
