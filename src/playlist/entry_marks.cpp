#include "playlist/entry_marks.h"

#include <algorithm>

EntryMarks::EntryMarks(int maxEntries, std::function<void(int slot)> changed)
    : m_failures(static_cast<size_t>(maxEntries) + 1), m_changed(std::move(changed))
{}

void EntryMarks::handedOver(int slot)
{
    const int old = m_held;
    m_held = slot > 0 && slot < static_cast<int>(m_failures.size()) ? slot : 0;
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
    if (m_held != 0)
        m_failures[static_cast<size_t>(m_held)].clear();
    notify(m_held);
}

void EntryMarks::failed(const QString &message)
{
    m_state = RowMark::Stopped;
    if (m_held == 0)
        return;
    // The mark says why even when the player gave no text.
    m_failures[static_cast<size_t>(m_held)] =
        message.isEmpty() ? QStringLiteral("再生できません") : message;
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
    const auto first = m_failures.begin() + slot;
    const auto end = m_failures.begin() + count + 1;
    std::rotate(first, first + 1, end);
    m_failures[static_cast<size_t>(count)].clear();
    if (m_held == slot)
        m_held = 0;
    else if (m_held > slot)
        --m_held;
}

void EntryMarks::removedAll(int count)
{
    for (int slot = 1; slot <= count; ++slot)
        m_failures[static_cast<size_t>(slot)].clear();
    m_held = 0;
}

RowMark EntryMarks::mark(int slot) const
{
    if (slot < 1 || slot >= static_cast<int>(m_failures.size()))
        return RowMark::None;
    if (!m_failures[static_cast<size_t>(slot)].isEmpty())
        return RowMark::Failed;
    if (slot != m_held)
        return RowMark::None;
    return m_state;
}

QString EntryMarks::failure(int slot) const
{
    if (slot < 1 || slot >= static_cast<int>(m_failures.size()))
        return {};
    return m_failures[static_cast<size_t>(slot)];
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
    if (slot > 0 && m_changed)
        m_changed(slot);
}
