#include "playback/media_address.h"

#include <QHash>

#include "platform/local_path.h"

namespace {
// A local path's bytes as a playlist item. No file name holds a NUL: the system would read
// the name up to it and reach another file than the one named, so such an item is refused.
MediaAddress localItem(const QByteArray &bytes, const QByteArray &address)
{
    if (bytes.contains('\0'))
        return {MediaAddress::Kind::Refused, QString::fromUtf8(address)};
    return {MediaAddress::Kind::Local, pathFromLocalBytes(bytes)};
}
} // namespace

MediaAddress classifyAddress(const QByteArray &address)
{
    if (address.startsWith('/'))
        return localItem(address, address);
    const qsizetype colon = address.indexOf(':');
    if (colon <= 0)
        return {MediaAddress::Kind::Refused, QString::fromUtf8(address)};
    const QByteArray scheme = address.left(colon).toLower();
    const QByteArray rest = address.mid(colon + 1);
    if (scheme == "file") {
        // file:/path, file:///path and file://localhost/path name this machine; any other
        // host is somebody else's file.
        QByteArray path;
        if (rest.startsWith("//")) {
            const qsizetype slash = rest.indexOf('/', 2);
            const QByteArray host = slash < 0 ? rest.mid(2) : rest.mid(2, slash - 2);
            if (slash < 0 || !(host.isEmpty() || host.toLower() == "localhost"))
                return {MediaAddress::Kind::Refused, QString::fromUtf8(address)};
            path = rest.mid(slash);
        } else if (rest.startsWith('/')) {
            path = rest;
        } else {
            return {MediaAddress::Kind::Refused, QString::fromUtf8(address)};
        }
        // QUrl would read the percent-encoded bytes as UTF-8 and lose those that are not.
        return localItem(QByteArray::fromPercentEncoding(path), address);
    }
    if (scheme == "http" || scheme == "https")
        return {MediaAddress::Kind::Network, QString::fromUtf8(address)};
    return {MediaAddress::Kind::Refused, QString::fromUtf8(address)};
}

namespace {
// An address without a scheme of its own: neither a path nor "scheme:...".
bool isRelative(const QByteArray &address)
{
    if (address.isEmpty() || address.startsWith('/'))
        return false;
    const qsizetype colon = address.indexOf(':');
    if (colon <= 0)
        return true;
    // A colon after the first '/', '?' or '#' is in the path, the query or the fragment.
    for (const char c : address.left(colon)) {
        if (c == '/' || c == '?' || c == '#')
            return true;
    }
    return false;
}

bool isWebScheme(const QString &scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}
} // namespace

MediaAddress classifyListed(const QByteArray &address, const MediaAddress &playlist)
{
    const QString origin =
        playlist.kind == MediaAddress::Kind::Network ? playlist.text : playlist.origin;
    if (origin.isEmpty())
        return classifyAddress(address);
    QByteArray absolute = address;
    if (isRelative(address)) {
        const QUrl base(origin);
        const QUrl resolved = base.resolved(QUrl::fromEncoded(address));
        absolute = resolved.isValid() ? resolved.toEncoded() : QByteArray();
    }
    MediaAddress item = classifyAddress(absolute);
    if (item.kind != MediaAddress::Kind::Network) {
        item.kind = MediaAddress::Kind::LocalFromNetwork;
        item.text = QString::fromUtf8(address);
    }
    item.origin = origin;
    return item;
}

QUrl redirectTarget(const QUrl &from, const QByteArray &location, int redirectsSoFar)
{
    if (redirectsSoFar >= kMaxRedirects || location.isEmpty())
        return {};
    const QUrl target = from.resolved(QUrl::fromEncoded(location.trimmed()));
    if (!target.isValid() || !isWebScheme(target.scheme()) || target.host().isEmpty())
        return {};
    return target;
}

namespace {
// The text of a head without the NULs of UTF-16, in lower case.
QByteArray plainText(const QByteArray &head)
{
    QByteArray text = head;
    text.removeIf([](char c) { return c == '\0'; });
    return text.toLower();
}
} // namespace

bool textStart(const QByteArray &start)
{
    for (const char c : start) {
        const auto byte = static_cast<unsigned char>(c);
        // Spaces, the NULs of UTF-16 and the bytes of a byte-order mark come before the text.
        if (byte == 0 || byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' ||
            byte == 0xEF || byte == 0xBB || byte == 0xBF || byte == 0xFE || byte == 0xFF)
            continue;
        return c == '#' || c == '<';
    }
    return !start.isEmpty();
}

bool isStreamingManifest(const QByteArray &head)
{
    if (!textStart(head.left(kTextStartBytes)))
        return false;
    const QByteArray text = plainText(head);
    // HLS: a playlist with its own tags (a plain .m3u has none); DASH, Smooth Streaming and
    // HDS: their root elements.
    return (text.contains("#extm3u") && text.contains("#ext-x-")) || text.contains("<mpd") ||
           text.contains("<smoothstreamingmedia") || text.contains("<manifest");
}

namespace {
// What ends a reference in a playlist's text, whatever its format: a line (m3u, ram), an
// attribute's quotes or a key's "=" (asx, pls, wpl), an element's brackets (xspf).
bool endsReference(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '=' ||
           c == '\t' || c == '\0';
}

// An address as compared: its parts, percent-encoding undone.
QString plainAddress(const QUrl &url)
{
    return url.scheme().toLower() + QLatin1String("://") + url.host(QUrl::FullyDecoded) +
           url.path(QUrl::FullyDecoded) + QLatin1Char('?') + url.query(QUrl::FullyDecoded);
}

// The last segment of a path, percent-encoding undone: what each candidate is first told by.
QByteArray lastSegment(const QByteArray &reference)
{
    QByteArray path = reference;
    for (const char end : {'?', '#'}) {
        if (const qsizetype at = path.indexOf(end); at >= 0)
            path.truncate(at);
    }
    return QByteArray::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
}

// The five entities of XML, as asx, xspf and wpl lists write '&' and quotes.
QByteArray withoutEntities(QByteArray text)
{
    if (!text.contains('&'))
        return text;
    return text.replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&quot;", "\"")
        .replace("&apos;", "'")
        .replace("&amp;", "&");
}

// Longer references are no address of a playlist item.
constexpr qsizetype kMaxReferenceBytes = 8192;
} // namespace

QList<QByteArray> spelledReferences(const QList<QByteArray> &resolved, const QByteArray &base,
                                    const QByteArray &text, const QUrl &readFrom)
{
    // A reference resolved where the list was read from.
    const auto fromList = [&readFrom](const QByteArray &reference) {
        const QUrl target = readFrom.resolved(QUrl(QString::fromUtf8(reference)));
        return target.isValid() ? target.toEncoded() : reference;
    };
    // Resolved as the engine does against a base without a path: from its root, where "../"
    // and "./" fall away.
    QUrl root = QUrl::fromEncoded(base);
    if (root.path().isEmpty())
        root.setPath(QStringLiteral("/"));
    // Which addresses to look for, by their last segment.
    QHash<QByteArray, int> wanted;
    for (const QByteArray &address : resolved) {
        if (address.startsWith(base))
            wanted.insert(lastSegment(address), 0);
    }
    // The references of the text that resolve to each address, in the order of the text.
    QHash<QString, QList<QByteArray>> found;
    if (!wanted.isEmpty()) {
        const QByteArray bounded = text.left(kSpelledTextBytes);
        qsizetype start = 0;
        while (start < bounded.size()) {
            qsizetype end = start;
            while (end < bounded.size() && !endsReference(bounded.at(end)))
                ++end;
            const QByteArray reference = withoutEntities(bounded.mid(start, end - start).trimmed());
            start = end + 1;
            if (reference.isEmpty() || reference.size() > kMaxReferenceBytes ||
                !wanted.contains(lastSegment(reference)))
                continue;
            const QUrl target = root.resolved(QUrl(QString::fromUtf8(reference)));
            if (target.isValid())
                found[plainAddress(target)].append(reference);
        }
    }
    QList<QByteArray> spelled;
    spelled.reserve(resolved.size());
    for (const QByteArray &address : resolved) {
        if (!address.startsWith(base)) {
            spelled.append(address);
            continue;
        }
        auto candidates = found.find(plainAddress(QUrl::fromEncoded(address)));
        if (candidates != found.end() && !candidates->isEmpty()) {
            // One with a scheme of its own ("imem:///x" itself) stays as it is.
            spelled.append(fromList(candidates->takeFirst()));
        } else if (address.startsWith(base + '/')) {
            spelled.append(fromList(address.mid(base.size() + 1)));
        } else {
            spelled.append(address);
        }
    }
    return spelled;
}
