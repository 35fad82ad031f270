/*
 * Builds keys for list verdicts and keeps the verdicts in a bounded store ordered by recent use.
 * identityOf turns an address into a key. verdict looks a key up and moves a hit to the front.
 * remember updates or inserts, evicting from the back when full. m_order holds the entries newest
 * first and m_index maps each key to its node, so both must always hold the same keys.
 */
#include "playback/list_verdicts.h"

#include <sys/stat.h>

#include <QDir>

#include "platform/local_path.h"

QString ListVerdicts::identityOf(const MediaAddress &item)
{
    switch (item.kind) {
    case MediaAddress::Kind::Network:
        return QStringLiteral("net:") + item.text;
    case MediaAddress::Kind::Local: {
        struct stat st {};
        // An empty path or a failed stat gives an empty identity, which remember refuses.
        if (item.text.isEmpty() || ::stat(localPathBytes(item.text).constData(), &st) != 0)
            return {};
        // A list written anew, or another file moved in under the same name, is another list;
        // the status change time moves with every write, whatever the modification time was
        // set back to.
        return QStringLiteral("file:%1\n%2:%3:%4:%5.%6:%7.%8")
            .arg(QDir::cleanPath(item.text))
            .arg(quint64(st.st_dev))
            .arg(quint64(st.st_ino))
            .arg(qint64(st.st_size))
            .arg(qint64(st.st_mtim.tv_sec))
            .arg(qint64(st.st_mtim.tv_nsec))
            .arg(qint64(st.st_ctim.tv_sec))
            .arg(qint64(st.st_ctim.tv_nsec));
    }
    // These kinds get an empty identity, so no verdict is ever kept for them.
    case MediaAddress::Kind::Refused:
    case MediaAddress::Kind::LocalFromNetwork:
        break;
    }
    return {};
}

MediaProblem ListVerdicts::verdict(const QString &identity)
{
    const auto found = m_index.constFind(identity);
    if (found == m_index.cend())
        return MediaProblem::None;
    // splice relinks the node in place, so the iterator stored in m_index stays valid.
    m_order.splice(m_order.begin(), m_order, found.value());
    return found.value()->second;
}

void ListVerdicts::remember(const QString &identity, MediaProblem problem)
{
    if (identity.isEmpty() || problem == MediaProblem::None)
        return;
    if (const auto found = m_index.constFind(identity); found != m_index.cend()) {
        found.value()->second = problem;
        m_order.splice(m_order.begin(), m_order, found.value());
        return;
    }
    // With capacity 2 holding A then B, remembering C drops B from both containers and leaves C,
    // A.
    if (int(m_order.size()) >= m_capacity) {
        m_index.remove(m_order.back().first);
        m_order.pop_back();
    }
    m_order.emplace_front(identity, problem);
    m_index.insert(identity, m_order.begin());
}
