#include "main_window/qt/splitter_bar.h"

#include <QMouseEvent>

#include "platform/twips.h"

SplitterBar::SplitterBar(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::SplitHCursor);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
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
