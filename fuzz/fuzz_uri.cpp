// Addresses handed to Korvel from outside: a drag's text/uri-list, the URIs of D-Bus calls
// (MPRIS OpenUri, the application's Open), read into local paths.
#include <cstddef>
#include <cstdint>

#include <QMimeData>

#include "desktop/command_line.h"
#include "desktop/dropped_paths.h"
#include "desktop/outside_items.h"
#include "fuzz_check.h"
#include "platform/local_path.h"

namespace {
// A local path that can name a file: absolute, without a NUL (the system would cut the
// name there and reach another file).
void checkLocalPath(const QString &path)
{
    FUZZ_CHECK(path.startsWith(QLatin1Char('/')));
    FUZZ_CHECK(!path.contains(QChar(0)));
}

void checkUri(const QByteArray &uri)
{
    const QString path = localPathFromUri(uri);
    if (!path.isEmpty())
        checkLocalPath(path);
    // A fragment is no part of the name, whatever it holds.
    if (!uri.contains('#'))
        FUZZ_CHECK(localPathFromUri(uri + "#x?y") == path);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FUZZ_BYTES(data, size);

    checkUri(bytes);
    // D-Bus carries text: the service reads it back to bytes.
    checkUri(localPathBytes(QString::fromUtf8(bytes)));

    // A drop: the source's text/uri-list, one URI a line.
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), bytes);
    const QStringList items = droppedItems(&mime);
    FUZZ_CHECK(items.size() <= bytes.count('\n') + 1);
    QStringList paths;
    for (const QString &item : items) {
        // Every way in reads an item by the same rule: a path it names is a clean local one.
        const OutsideItem named = outsideAddress(item);
        FUZZ_CHECK(named.refused.has_value() == named.path.isEmpty());
        if (!named.refused) {
            checkLocalPath(named.path);
            paths << named.path;
        }
    }
    // Whether it is taken looks at the files (without opening them); only a path can be.
    if (anyAddable(items))
        FUZZ_CHECK(!paths.isEmpty());
    return 0;
}
