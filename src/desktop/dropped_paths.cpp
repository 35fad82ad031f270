#include "desktop/dropped_paths.h"

#include <algorithm>

#include <QMimeData>
#include <QUrl>

#include "desktop/command_line.h"
#include "media_input/add_paths_command.h"

QStringList droppedPaths(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls()) {
        // The encoded form keeps the bytes of names that are not UTF-8.
        const QString path = localPathFromUri(url.toEncoded());
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

bool anyAddable(const QStringList &paths)
{
    return std::any_of(paths.cbegin(), paths.cend(),
                       [](const QString &path) { return pathKind(path) != PathKind::LeftOut; });
}
