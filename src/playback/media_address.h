#pragma once

#include <QByteArray>
#include <QString>

/// Where an item of a playlist file leads, judged from its address before anything opens it.
struct MediaAddress {
    enum class Kind {
        /// A file on this machine; text is its path.
        Local,
        /// A stream of one of the network schemes playlist files carry (http, https, mms,
        /// mmsh, rtsp); text is the address.
        Network,
        /// Anything else (devices, capture, other protocols, another host's file, a path
        /// holding a NUL, which would name another file than the one it spells): never
        /// opened, since a playlist from anywhere could otherwise reach the machine's
        /// microphone, listen on its network, or block on a pipe.
        Refused,
    };
    Kind kind = Kind::Refused;
    QString text;
};

/// Classifies an address as the engine spells it: "file:" in any case, with an empty host or
/// "localhost" and a percent-encoded path, or a plain absolute path, is local; the path keeps
/// bytes that are not UTF-8 (see localPathBytes).
MediaAddress classifyAddress(const QByteArray &address);
