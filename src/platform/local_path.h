#pragma once

#include <QByteArray>
#include <QString>

// File names on Linux are bytes, not text, and Qt's own conversion turns bytes that are
// not UTF-8 into U+FFFD for good. A path that must survive the round trip keeps each such
// byte as a lone low surrogate U+DC80..U+DCFF ("surrogate escape"), so that the exact
// bytes can be recovered when the file is named to the system.

/// The bytes of a local path: UTF-8, with escaped bytes given back as they were.
QByteArray localPathBytes(const QString &path);

/// The path text of local file-name bytes: valid UTF-8 decoded, every other byte escaped.
QString pathFromLocalBytes(const QByteArray &bytes);

/// The path as a person reads it: escaped bytes shown as U+FFFD.
QString displayPath(const QString &path);

/// The file:// URI of a local path, every byte outside the unreserved set and "/"
/// percent-encoded. A relative path is taken from the working folder.
QString fileUri(const QString &path);
