#include "main_window/qt/splitter_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/twips.h"

SplitterBar::SplitterBar(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::SplitHCursor);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFocusPolicy(Qt::TabFocus);
}

void SplitterBar::mousePressEvent(QMouseEvent *event)
{
    emit pressed();
    event->accept();
}

void SplitterBar::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(static_cast<float>(event->position().x() * kTwipsPerPixel));
    event->accept();
}

void SplitterBar::mouseReleaseEvent(QMouseEvent *event)
{
    emit released();
    event->accept();
}

void SplitterBar::keyPressEvent(QKeyEvent *event)
{
    constexpr float kStepTwips = 300.0f;
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
        QLabel::keyPressEvent(event);
        return;
    }
    emit pressed();
    emit moved(event->key() == Qt::Key_Left ? -kStepTwips : kStepTwips);
    emit released();
    event->accept();
}

void SplitterBar::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The bar is only a few pixels wide: show the focus as a solid highlight.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
}
