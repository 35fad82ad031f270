#pragma once

#include <QLabel>

/// Label1: the bar between the playlist and the player. Reports presses, moves and
/// releases with the pointer's x in twips relative to the bar; Qt's implicit grab keeps
/// the moves coming while the button is held, also outside the bar. With the focus on it,
/// the Left and Right keys move it a step as a short drag would.
class SplitterBar : public QLabel {
    Q_OBJECT
public:
    explicit SplitterBar(QWidget *parent = nullptr);

signals:
    void pressed();
    void moved(float xTwips);
    void released();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
