#include "main_window/qt/splitter_bar.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/twips.h"

/// The transparent strip over the bar and a few pixels either side; it paints nothing and
/// hands the pointer to the bar.
class SplitterGrip : public QWidget {
public:
    explicit SplitterGrip(SplitterBar *bar) : QWidget(bar->parentWidget()), m_bar(bar)
    {
        setObjectName(QStringLiteral("Label1Grip"));
        setCursor(Qt::SplitHCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_bar->takeHold(m_bar->mapFromGlobal(event->globalPosition()).x());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (event->buttons() != Qt::NoButton)
            m_bar->moveHeld(m_bar->mapFromGlobal(event->globalPosition()).x());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A drag that began over the video holds the pointer through this grip.
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
        emit m_bar->released();
        event->accept();
    }

private:
    SplitterBar *m_bar;
};

SplitterBar::SplitterBar(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::SplitHCursor);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFocusPolicy(Qt::TabFocus);
    if (parent)
        m_grip = new SplitterGrip(this);
}

SplitterBar::~SplitterBar()
{
    delete m_grip.data();
}

void SplitterBar::takeHold(double x)
{
    // Held beside the bar, the bar keeps its distance from the pointer instead of jumping
    // to it at the first move.
    m_holdOffset = x - std::clamp(x, 0.0, std::max(0.0, width() - 1.0));
    emit pressed();
}

void SplitterBar::moveHeld(double x)
{
    emit moved(static_cast<float>((x - m_holdOffset) * kTwipsPerPixel));
}

bool SplitterBar::inGrabArea(double x) const
{
    const double reach = kGrabTwips / kTwipsPerPixel;
    return x >= -reach && x < width() + reach;
}

void SplitterBar::placeGrip()
{
    if (!m_grip)
        return;
    const int reach = twipsToPixels(kGrabTwips);
    m_grip->setGeometry(geometry().adjusted(-reach, 0, reach, 0));
    m_grip->setVisible(isVisible());
    m_grip->raise();
    if (m_edgeOwner)
        m_grip->stackUnder(m_edgeOwner);
}

void SplitterBar::watchEdgeOf(QWidget *widget)
{
    // Moves without a button held are needed to show the resize arrows over the edge.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    QWidget *owner = widget;
    while (owner && owner->parentWidget() != parentWidget())
        owner = owner->parentWidget();
    m_edgeOwner = owner;
    placeGrip();
}

bool SplitterBar::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!m_grip || !isVisible() ||
        (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::Leave))
        return QLabel::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    const double x = type == QEvent::Leave
                         ? 0
                         : mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition()).x();
    const bool inArea = type != QEvent::Leave && inGrabArea(x);
    const bool cursorSet = m_edgeCursorSet.contains(widget);
    if (inArea && !cursorSet) {
        widget->setCursor(Qt::SplitHCursor);
        m_edgeCursorSet << widget;
    } else if (!inArea && cursorSet) {
        widget->unsetCursor();
        m_edgeCursorSet.removeAll(widget);
    }
    if (type == QEvent::MouseButtonPress && inArea) {
        // The press hides the player; the grip holds the pointer from here to the release.
        m_grip->grabMouse();
        takeHold(x);
        return true;
    }
    return QLabel::eventFilter(watched, event);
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

void SplitterBar::moveEvent(QMoveEvent *event)
{
    QLabel::moveEvent(event);
    placeGrip();
}

void SplitterBar::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    placeGrip();
}

void SplitterBar::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    placeGrip();
}

void SplitterBar::hideEvent(QHideEvent *event)
{
    QLabel::hideEvent(event);
    if (m_grip)
        m_grip->hide();
    for (const QPointer<QWidget> &widget : std::as_const(m_edgeCursorSet)) {
        if (widget)
            widget->unsetCursor();
    }
    m_edgeCursorSet.clear();
}
