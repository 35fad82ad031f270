/*
 * Keeps the playlist's row marks: which slot the player holds and its play state, a failure text
 * per failed slot, and a count of skipped files with the last reason. Player events and list
 * removals come in through the public methods, and most changes to a visible mark are reported
 * through notify. mark() combines the two: a failure mark wins, and a play state shows only on the
 * held slot.
 */
#include "playlist/entry_marks.h"

EntryMarks::EntryMarks(int maxEntries, std::function<void(int slot)> changed)
    : m_maxEntries(maxEntries), m_changed(std::move(changed))
{}

void EntryMarks::handedOver(int slot)
{
    const int old = m_held;
    // A slot out of range counts as 0: no playlist entry held. Both the old and the new row are
    // reported so each is redrawn.
    m_held = slot > 0 && slot <= m_maxEntries ? slot : 0;
    m_state = m_held != 0 ? RowMark::Playing : RowMark::Stopped;
    notify(old);
    notify(m_held);
}

void EntryMarks::playerRuns()
{
    setState(RowMark::Playing);
}

void EntryMarks::playerStopped()
{
    setState(RowMark::Stopped);
}

void EntryMarks::playerPaused(bool paused)
{
    // Only Playing turns Paused and only Paused turns Playing; a pause while Stopped changes
    // nothing.
    if (paused && m_state == RowMark::Playing)
        setState(RowMark::Paused);
    else if (!paused && m_state == RowMark::Paused)
        setState(RowMark::Playing);
}

void EntryMarks::setState(RowMark state)
{
    if (m_state == state)
        return;
    m_state = state;
    notify(m_held);
}

void EntryMarks::started()
{
    m_state = RowMark::Playing;
    m_failures.erase(m_held);
    notify(m_held);
}

void EntryMarks::failed(const QString &message)
{
    m_state = RowMark::Stopped;
    // With no held slot the state still becomes Stopped, but no failure is stored.
    if (m_held == 0)
        return;
    // The mark says why even when the player gave no text.
    m_failures[m_held] = message.isEmpty() ? QStringLiteral("再生できません") : message;
    notify(m_held);
}

void EntryMarks::skipped(const QString &message)
{
    ++m_skipped;
    m_lastSkip = message;
}

void EntryMarks::clearNote()
{
    m_skipped = 0;
    m_lastSkip.clear();
}

void EntryMarks::removed(int slot, int count)
{
    if (slot < 1 || slot > count)
        return;
    m_failures.erase(slot);
    // The marks after it move up with their entries; each lands in a slot already vacated.
    for (auto it = m_failures.upper_bound(slot); it != m_failures.end() && it->first <= count;) {
        auto node = m_failures.extract(it++);
        --node.key();
        m_failures.insert(std::move(node));
    }
    if (m_held == slot)
        m_held = 0;
    else if (m_held > slot)
        --m_held;
}

void EntryMarks::removedAll(int count)
{
    // Erases keys 1 to count; the play state is left as it is.
    m_failures.erase(m_failures.lower_bound(1), m_failures.upper_bound(count));
    m_held = 0;
}

RowMark EntryMarks::mark(int slot) const
{
    if (slot < 1 || slot > m_maxEntries)
        return RowMark::None;
    if (m_failures.contains(slot))
        return RowMark::Failed;
    if (slot != m_held)
        return RowMark::None;
    return m_state;
}

QString EntryMarks::failure(int slot) const
{
    const auto found = m_failures.find(slot);
    return found != m_failures.end() ? found->second : QString();
}

QString EntryMarks::note() const
{
    if (m_skipped == 0)
        return {};
    // The player's text is the reason on its first line and the advice after it; the note
    // has room for one line.
    return QStringLiteral("%1 件を飛ばしました。%2")
        .arg(QString::number(m_skipped), m_lastSkip.section(QLatin1Char('\n'), 0, 0));
}

void EntryMarks::notify(int slot)
{
    // Slot 0 (nothing held) is never reported.
    if (slot > 0 && m_changed)
        m_changed(slot);
}
