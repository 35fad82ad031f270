#include "playback/qt/player_info_line.h"

#include <algorithm>

#include <QLabel>
#include <QStyle>

#include "platform/qt/icons.h"

namespace {
// When the name and the note are both too long, the note gets this share of the line.
constexpr double kNoteShare = 0.6;
constexpr int kMargin = 6;
constexpr int kGap = 6;
constexpr int kSlack = 4;

QString elided(const QLabel *label, const QString &text, int width)
{
    return label->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(width, 0));
}
} // namespace

PlayerInfoLine::PlayerInfoLine(QWidget *parent)
    : QWidget(parent), m_nameLabel(new QLabel(this)), m_noteIcon(new QLabel(this)),
      m_noteLabel(new QLabel(this))
{
    m_nameLabel->setObjectName(QStringLiteral("nowPlayingLabel"));
    m_noteLabel->setObjectName(QStringLiteral("noteLabel"));
    m_noteIcon->setObjectName(QStringLiteral("noteIcon"));
    m_noteIcon->setAccessibleName(QStringLiteral("注意"));
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    m_noteIcon->setPixmap(glyphIcon(QStringLiteral("mark-failed")).pixmap(iconSize, iconSize));
    m_noteIcon->setFixedSize(iconSize, iconSize);
    for (QLabel *label : {m_nameLabel, m_noteLabel})
        label->setTextFormat(Qt::PlainText);
    m_noteIcon->hide();
    m_noteLabel->hide();
    // One line of text high from the start, so that nothing moves when a text comes or goes.
    // The texts are placed here, cut to the room there is: they never widen the player.
    setFixedHeight(std::max(fontMetrics().height(), iconSize) + 2);
    setMinimumWidth(0);
}

QSize PlayerInfoLine::sizeHint() const
{
    return QSize(0, height());
}

QSize PlayerInfoLine::minimumSizeHint() const
{
    return QSize(0, height());
}

void PlayerInfoLine::showNowPlaying(const QString &text)
{
    if (text == m_name)
        return;
    m_name = text;
    fit();
}

void PlayerInfoLine::showNote(const QString &text)
{
    if (text == m_note)
        return;
    m_note = text;
    fit();
}

void PlayerInfoLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void PlayerInfoLine::fit()
{
    const int h = height();
    const int iconWidth = m_note.isEmpty() ? 0 : m_noteIcon->width() + kGap;
    const int room = std::max(width() - 2 * kMargin - iconWidth, 0);
    // Eliding measures text drawn in fall-back fonts a little wider than the advance does.
    const int nameNeeds = m_nameLabel->fontMetrics().horizontalAdvance(m_name) + kSlack;
    const int noteNeeds = m_noteLabel->fontMetrics().horizontalAdvance(m_note) + kSlack;
    int noteWidth = 0;
    if (!m_note.isEmpty()) {
        // The note takes what the name leaves, and at least its share when both are long.
        const int share = static_cast<int>(room * (m_name.isEmpty() ? 1.0 : kNoteShare));
        noteWidth = std::min(noteNeeds, std::max(room - nameNeeds - kGap, share));
    }
    const int noteLeft = width() - kMargin - noteWidth;
    m_noteLabel->setGeometry(noteLeft, 0, noteWidth, h);
    m_noteLabel->setText(elided(m_noteLabel, m_note, noteWidth));
    m_noteLabel->setToolTip(m_note);
    m_noteLabel->setAccessibleName(m_note);
    m_noteLabel->setVisible(!m_note.isEmpty());
    m_noteIcon->move(noteLeft - iconWidth, (h - m_noteIcon->height()) / 2);
    m_noteIcon->setVisible(!m_note.isEmpty());

    const int nameWidth = std::max(room - noteWidth - (m_note.isEmpty() ? 0 : kGap), 0);
    m_nameLabel->setGeometry(kMargin, 0, nameWidth, h);
    m_nameLabel->setText(elided(m_nameLabel, m_name, nameWidth));
    m_nameLabel->setToolTip(m_name);
    m_nameLabel->setAccessibleName(m_name);
    // An empty label would be an unnamed control to a screen reader.
    m_nameLabel->setVisible(!m_name.isEmpty());
}
