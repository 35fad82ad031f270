// The addresses a playlist file lists, as the engine hands them over: which are opened as
// local files, which as network streams, and which are refused.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "platform/local_path.h"
#include "playback/media_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray address = FUZZ_BYTES(data, size);
    const MediaAddress item = classifyAddress(address);
    const qsizetype colon = address.indexOf(':');
    const QByteArray scheme = colon > 0 ? address.left(colon).toLower() : QByteArray();

    switch (item.kind) {
    case MediaAddress::Kind::Local:
        // An absolute path that names one file: a NUL would cut the name short at the system.
        FUZZ_CHECK(item.text.startsWith(QLatin1Char('/')));
        FUZZ_CHECK(!item.text.contains(QChar(0)));
        FUZZ_CHECK(address.startsWith('/') || scheme == "file");
        if (address.startsWith('/'))
            FUZZ_CHECK(item.text == pathFromLocalBytes(address));
        break;
    case MediaAddress::Kind::Network:
        FUZZ_CHECK(scheme == "http" || scheme == "https" || scheme == "mms" || scheme == "mmsh" ||
                   scheme == "rtsp");
        FUZZ_CHECK(item.text == QString::fromUtf8(address));
        break;
    case MediaAddress::Kind::Refused:
        FUZZ_CHECK(item.text == QString::fromUtf8(address));
        break;
    }

    // The scheme is read in any case.
    if (colon > 0 && !address.startsWith('/')) {
        const QByteArray upper = address.left(colon).toUpper() + address.mid(colon);
        const MediaAddress again = classifyAddress(upper);
        FUZZ_CHECK(again.kind == item.kind);
        if (item.kind == MediaAddress::Kind::Local)
            FUZZ_CHECK(again.text == item.text);
    }
    return 0;
}
