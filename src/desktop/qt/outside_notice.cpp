#include "desktop/qt/outside_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

QtOutsideNotice::QtOutsideNotice(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("OutsideNotice"));
    setWindowTitle(mainWindow ? mainWindow->windowTitle() : QStringLiteral("Korvel"));
    // Callers keep coming while it is open: it must leave the main window usable.
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    icon->setAccessibleName(QStringLiteral("警告"));
    m_text->setObjectName(QStringLiteral("noticeText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setAccessibleName(QStringLiteral("追加できなかったもの"));
    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("noticeClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::hide);

    auto *row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

bool QtOutsideNotice::isNoticeShown() const
{
    return isVisible();
}

void QtOutsideNotice::showNotice(const QString &text)
{
    m_text->setText(text);
    // Once, as it opens: it stays above the main window as the window's own, and being
    // raised again on every call would only pull it over whatever the user works in.
    if (!isVisible()) {
        show();
        raise();
    }
}

QString QtOutsideNotice::text() const
{
    return m_text->text();
}

void QtOutsideNoticeOnDemand::showNotice(const QString &text)
{
    if (!m_window)
        m_window = new QtOutsideNotice(m_mainWindow);
    m_window->showNotice(text);
}
