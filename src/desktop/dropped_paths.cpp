/*
 * Gathers a drag's URLs as Latin-1 text of their encoded form; a null or URL-less drag gives none.
 */
#include "desktop/dropped_paths.h"

#include <QMimeData>
#include <QUrl>

QStringList droppedItems(const QMimeData *mime)
{
    QStringList items;
    if (!mime || !mime->hasUrls())
        return items;
    for (const QUrl &url : mime->urls())
        items << QString::fromLatin1(url.toEncoded());
    return items;
}
