#include "desktop/outside_input.h"

#include "media_input/add_paths_command.h"

OutsideInput::OutsideInput(AddPathsCommand &adder, OutsideNoticePort &notice, EventRunner asEvent,
                           QObject *parent)
    : QObject(parent), m_adder(adder), m_notice(notice), m_asEvent(std::move(asEvent))
{
    // A zero timer: the slice runs once the events waiting (input, painting, the bus) have
    // been handled, and again after the next ones.
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &OutsideInput::runSlice);
}

HandedIn OutsideInput::submit(const QStringList &given, bool play)
{
    HandedIn handed;
    const quint64 call = ++m_calls;
    QList<RefusedItem> refused;
    for (const QString &one : given) {
        std::optional<RefusedItem> refusal;
        if (pending() >= kMaxPending) {
            // Not even judged: a flood costs no look-up on the file system.
            refusal = RefusedItem{one, Refusal::TooMany};
        } else {
            const OutsideItem item = outsideItem(one);
            if (item.refused)
                refusal = RefusedItem{one, *item.refused};
            else
                m_queue.push_back({item.path, call, play});
        }
        if (refusal) {
            if (!handed.firstRefused)
                handed.firstRefused = refusal;
            ++handed.refused;
            refused.append(*refusal);
            // Only the last few are named: a huge call keeps no more than that.
            if (refused.size() > kNamedRefusals)
                refused.removeFirst();
        } else {
            ++handed.queued;
        }
    }
    if (handed.refused > 0)
        refuse(refused, handed.refused);
    if (!m_queue.empty() && !m_timer.isActive())
        m_timer.start();
    return handed;
}

void OutsideInput::refuse(const QList<RefusedItem> &items, qint64 count)
{
    // A message the user has closed is done with: the next one counts afresh.
    if (!m_notice.isNoticeShown()) {
        m_refusedCount = 0;
        m_lastRefused.clear();
    }
    m_refusedCount += count;
    m_lastRefused += items;
    while (m_lastRefused.size() > kNamedRefusals)
        m_lastRefused.removeFirst();
    m_notice.showNotice(noticeText());
}

void OutsideInput::runSlice()
{
    if (m_asEvent)
        m_asEvent([this] { addSlice(); });
    else
        addSlice();
}

void OutsideInput::addSlice()
{
    std::vector<Pending> slice;
    while (!m_queue.empty() && static_cast<int>(slice.size()) < kSliceSize) {
        slice.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    // Before the work: a slice that fails leaves the rest to the next turn.
    if (!m_queue.empty())
        m_timer.start();
    QList<RefusedItem> refused;
    qint64 refusedCount = 0;
    int toPlay = 0;
    for (size_t start = 0; start < slice.size();) {
        // The paths of one call, added together.
        size_t end = start;
        QStringList paths;
        while (end < slice.size() && slice[end].call == slice[start].call)
            paths << slice[end++].path;
        const Pending &head = slice[start];
        const AddPathsCommand::Outcome outcome = m_adder.append(paths);
        if (head.play && outcome.added > 0 && m_played != head.call) {
            toPlay = outcome.first;
            m_played = head.call;
        }
        for (const AddPathsCommand::Outcome::LeftOut &left : outcome.leftOut) {
            ++refusedCount;
            refused.append({left.path, left.why});
            if (refused.size() > kNamedRefusals)
                refused.removeFirst();
        }
        start = end;
    }
    if (toPlay > 0)
        m_adder.playEntry(toPlay);
    if (refusedCount > 0)
        refuse(refused, refusedCount);
}
