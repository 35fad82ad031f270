#include "media_input/last_folder.h"

#include <QFileInfo>

QString LastFolder::startIn(const QString &fallback) const
{
    // A folder removed or unmounted since is no place to start.
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        return fallback;
    return m_folder;
}

void LastFolder::remember(const QString &folder)
{
    if (!folder.isEmpty())
        m_folder = folder;
}
