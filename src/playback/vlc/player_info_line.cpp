/*
 * Shows one line with the playing item's name on the left and an optional warning icon and note on
 * the right. Every text change and every resize runs fit, which shares the width out again and
 * elides both texts in the middle to their share. The note takes up to 60% of the room when there
 * is a name, and all of it when there is none; the name gets whatever is left.
 */
#include "playback/vlc/player_info_line.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

#include "platform/qt/icons.h"

namespace {
// The note gets at most this share of the line; the name keeps the rest.
constexpr double kNoteShare = 0.6;

// The room can be negative when the line is narrower than its margins and the icon, so the width
// is floored at 0.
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
    // The texts are cut to the room there is: they never widen the player.
    for (QLabel *label : {m_nameLabel, m_noteLabel}) {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setTextFormat(Qt::PlainText);
    }
    m_noteIcon->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->addWidget(m_nameLabel, 1);
    layout->addWidget(m_noteIcon);
    layout->addWidget(m_noteLabel);
    // One line of text high from the start, so that nothing moves when a text comes or goes.
    setFixedHeight(std::max(fontMetrics().height(), iconSize) + 2);
    fit();
}

void PlayerInfoLine::showNowPlaying(const QString &text)
{
    // An unchanged text skips the refit and the relabelling that comes with it.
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
    // The icon comes and goes with the note, and fit then counts its width.
    m_noteIcon->setVisible(!text.isEmpty());
    fit();
}

void PlayerInfoLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void PlayerInfoLine::fit()
{
    const QMargins margins = layout()->contentsMargins();
    // With a note, the icon's width plus 12 more is taken off the room.
    const int room = width() - margins.left() - margins.right() -
                     (m_note.isEmpty() ? 0 : m_noteIcon->sizeHint().width() + 12);
    // For example, a room of 372 with a note 300 wide and a name present gives the note min(300,
    // 223), which is 223, and leaves 149 for the name.
    const int noteWidth =
        m_note.isEmpty() ? 0
                         : std::min(m_noteLabel->fontMetrics().horizontalAdvance(m_note),
                                    static_cast<int>(room * (m_name.isEmpty() ? 1.0 : kNoteShare)));
    m_noteLabel->setFixedWidth(noteWidth);
    m_noteLabel->setText(elided(m_noteLabel, m_note, noteWidth));
    m_noteLabel->setToolTip(m_note);
    m_noteLabel->setAccessibleName(m_note);
    m_noteLabel->setVisible(!m_note.isEmpty());

    m_nameLabel->setText(elided(m_nameLabel, m_name, room - noteWidth));
    m_nameLabel->setToolTip(m_name);
    m_nameLabel->setAccessibleName(m_name);
}
