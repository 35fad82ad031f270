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
        FUZZ_CHECK(scheme == "http" || scheme == "https");
        FUZZ_CHECK(item.text == QString::fromUtf8(address));
        break;
    case MediaAddress::Kind::Refused:
        FUZZ_CHECK(item.text == QString::fromUtf8(address));
        break;
    case MediaAddress::Kind::LocalFromNetwork:
        // Only a listing from the network says so.
        FUZZ_CHECK(false);
        break;
    }
    FUZZ_CHECK(item.origin.isEmpty());

    // Listed by a local playlist: judged as it is. Listed by one from the network, or by an
    // item of its own: a network address or nothing, and never a local file under any
    // spelling (relative ones resolve against the list's address).
    FUZZ_CHECK(
        classifyListed(address, {MediaAddress::Kind::Local, QStringLiteral("/l.asx")}).kind ==
        item.kind);
    const QString remote = QStringLiteral("http://example.com/dir/list.m3u");
    for (const MediaAddress &playlist :
         {MediaAddress(MediaAddress::Kind::Network, remote),
          MediaAddress(MediaAddress::Kind::Local, QStringLiteral("/l.asx"), remote)}) {
        const MediaAddress listed = classifyListed(address, playlist);
        FUZZ_CHECK(listed.origin == remote);
        FUZZ_CHECK(listed.kind == MediaAddress::Kind::Network ||
                   listed.kind == MediaAddress::Kind::LocalFromNetwork);
        if (listed.kind == MediaAddress::Kind::Network) {
            FUZZ_CHECK(classifyAddress(listed.text.toUtf8()).kind == MediaAddress::Kind::Network);
            if (item.kind == MediaAddress::Kind::Network)
                FUZZ_CHECK(listed.text == item.text);
        } else {
            FUZZ_CHECK(item.kind != MediaAddress::Kind::Network);
        }
    }

    // The input as a list's text, and what an engine made of its references: one item for
    // each address, every other address than the engine's base ("imem://") as it was, and
    // each a network address or refused.
    const QUrl from(remote);
    const QByteArray tail = address.mid(address.lastIndexOf('/') + 1);
    const QList<QByteArray> made = {"imem:///" + tail, "imem://host/" + tail, remote.toUtf8()};
    const QList<QByteArray> spelled = spelledReferences(made, "imem://", address, from);
    FUZZ_CHECK(spelled.size() == made.size());
    FUZZ_CHECK(spelled.at(2) == made.at(2));
    for (qsizetype i = 0; i < 2; ++i) {
        const MediaAddress listed =
            classifyListed(spelled.at(i), {MediaAddress::Kind::Network, remote});
        FUZZ_CHECK(listed.kind == MediaAddress::Kind::Network ||
                   listed.kind == MediaAddress::Kind::LocalFromNetwork);
    }

    // A redirect goes to http or https only, and never beyond the bound.
    for (int hops = 0; hops <= kMaxRedirects; ++hops) {
        const QUrl target = redirectTarget(from, address, hops);
        if (hops == kMaxRedirects)
            FUZZ_CHECK(target.isEmpty());
        if (!target.isEmpty()) {
            const QString scheme = target.scheme().toLower();
            FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https"));
            FUZZ_CHECK(!target.host().isEmpty());
        }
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
