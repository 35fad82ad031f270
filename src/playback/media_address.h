#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

/// Where an item of a playlist file leads, judged from its address before anything opens it.
struct MediaAddress {
    enum class Kind {
        /// A file on this machine; text is its path.
        Local,
        /// An http or https stream, which Korvel reads itself; text is the address. mms, mmsh
        /// and rtsp are not among them: the engine's own readers of those follow a server's
        /// redirect to any address (a listening UDP socket, a local file), and its rtsp
        /// reader opens UDP ports for the stream.
        Network,
        /// Anything else (devices, capture, other protocols, another host's file, a path
        /// holding a NUL, which would name another file than the one it spells): never
        /// opened, since a playlist from anywhere could otherwise reach the machine's
        /// microphone, listen on its network, or block on a pipe.
        Refused,
        /// Anything but a network address listed by a playlist read from the network: a
        /// server somewhere must not decide which of this machine's files are opened.
        LocalFromNetwork,
    };
    MediaAddress() = default;
    MediaAddress(Kind k, const QString &address, const QString &from = {})
        : kind(k), text(address), origin(from)
    {}

    Kind kind = Kind::Refused;
    QString text;
    /// The network address of the playlist the item came from, nearest first: every item a
    /// network playlist lists, and theirs in turn, carries it; empty when the item came from
    /// this machine.
    QString origin;
};

/// Classifies an address as the engine spells it: "file:" in any case, with an empty host or
/// "localhost" and a percent-encoded path, or a plain absolute path, is local; the path keeps
/// bytes that are not UTF-8 (see localPathBytes).
MediaAddress classifyAddress(const QByteArray &address);

/// An address as a playlist lists it. playlist is the item that listed it: when that came
/// from the network, only network addresses are kept (the rest is LocalFromNetwork), and an
/// address without a scheme (not a path) resolves against the address the playlist was read
/// from, and is judged again.
MediaAddress classifyListed(const QByteArray &address, const MediaAddress &playlist);

/// The items of a playlist read from readFrom, for the addresses an engine made of its
/// references by resolving each against base, an address without a path ("imem://", under
/// which the engine reads what Korvel hands it). Such a base loses what places a relative
/// reference: "../x", "./x", "/x" and "x" all come back as base + "/x". Each such address is
/// looked up among the references in text (the first bytes of the list), in order, and the
/// one found there is resolved against readFrom ("/x" and "//host/x" too: in a list on a
/// server they name places on servers); one not found is taken as relative ("x"), as the
/// engine left it. Any other address is handed on as it is, for classifyListed to judge.
QList<QByteArray> spelledReferences(const QList<QByteArray> &resolved, const QByteArray &base,
                                    const QByteArray &text, const QUrl &readFrom);
/// The bytes of a playlist's start kept for spelledReferences.
inline constexpr qsizetype kSpelledTextBytes = 1024 * 1024;

/// Where a redirect of a network read leads: the Location given by the server, resolved
/// against the address that answered. Empty when it may not be followed: a read follows at
/// most kMaxRedirects of them, and each only to http or https, so that a server cannot lead
/// it to a file, a device or a listening socket of this machine.
QUrl redirectTarget(const QUrl &from, const QByteArray &location, int redirectsSoFar);
inline constexpr int kMaxRedirects = 5;

/// Whether an item whose first bytes are these is a manifest of adaptive streaming (HLS,
/// DASH, Smooth Streaming, HDS). The engine fetches the parts such a manifest lists by
/// itself, from any address it names (a listening socket, a local file), so such an item is
/// never handed to it. head holds at least the first kManifestHeadBytes of the item, or all
/// of a shorter one; a head that does not start as text (textStart) is no manifest.
bool isStreamingManifest(const QByteArray &head);
/// Whether an item starting with these bytes (at least kTextStartBytes of them, or all of a
/// shorter item) may be text, so that more of it is needed to judge it.
bool textStart(const QByteArray &start);
inline constexpr qsizetype kTextStartBytes = 64;
inline constexpr qsizetype kManifestHeadBytes = 16 * 1024;
