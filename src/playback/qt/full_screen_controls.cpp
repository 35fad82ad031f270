#include "playback/qt/full_screen_controls.h"

#include <QBoxLayout>
#include <QCursor>
#include <QGuiApplication>
#include <QRect>
#include <QWidget>

namespace {
// While a video plays the engine's window takes the pointer's moves before the area sees
// them: at full screen the pointer is looked at this often instead.
constexpr std::chrono::milliseconds kPointerPoll{100};
} // namespace

FullScreenControls::FullScreenControls(QWidget *owner, QWidget *picture, QWidget *strip,
                                       QBoxLayout *layout, std::chrono::milliseconds idle)
    : QObject(owner), m_picture(picture), m_strip(strip), m_layout(layout)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idle);
    connect(&m_idle, &QTimer::timeout, this, &FullScreenControls::hideIdle);
    m_pointerPoll.setInterval(kPointerPoll);
    connect(&m_pointerPoll, &QTimer::timeout, this, [this] { pointerAt(QCursor::pos()); });
}

void FullScreenControls::setOverlay(bool on)
{
    if (on == m_overlay)
        return;
    m_overlay = on;
    if (on) {
        m_layout->removeWidget(m_strip);
        m_strip->hide();
        m_lastPointer = QCursor::pos();
        m_idle.start();
        m_pointerPoll.start();
    } else {
        m_idle.stop();
        m_pointerPoll.stop();
        m_picture->unsetCursor();
        m_layout->addWidget(m_strip);
        m_strip->show();
    }
}

void FullScreenControls::place()
{
    if (!m_overlay)
        return;
    // Over the bottom of the picture: whatever stays below it (the line naming what plays,
    // when there is no picture) stays in view.
    const QRect picture = m_picture->geometry();
    const int height = m_strip->sizeHint().height();
    m_strip->setGeometry(picture.left(), picture.bottom() + 1 - height, picture.width(), height);
}

void FullScreenControls::reveal(bool pointer)
{
    if (!m_overlay)
        return;
    if (pointer)
        m_picture->unsetCursor();
    place();
    m_strip->show();
    m_strip->raise();
    m_idle.start();
}

// Showing or hiding the strip can send a move without the pointer moving.
void FullScreenControls::pointerAt(const QPoint &global)
{
    if (global == m_lastPointer)
        return;
    m_lastPointer = global;
    reveal(true);
}

void FullScreenControls::hideIdle()
{
    if (!m_overlay)
        return;
    // The strip stays while the pointer rests on it, and while a button is held (a drag of its
    // slider may stray off it). A pointer hidden before a key brought the strip up only
    // happens to lie there.
    const bool pointerOnStrip = m_picture->cursor().shape() != Qt::BlankCursor &&
                                m_strip->rect().contains(m_strip->mapFromGlobal(QCursor::pos()));
    if (m_strip->isVisible() &&
        (pointerOnStrip || QGuiApplication::mouseButtons() != Qt::NoButton)) {
        m_idle.start();
        return;
    }
    m_strip->hide();
    m_picture->setCursor(Qt::BlankCursor);
}
