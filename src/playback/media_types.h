#pragma once

#include <QString>

/// True for the listed types that hold sound only (MPEG audio, Windows Media audio, AIFF,
/// Sun audio, MIDI), judged by the name's extension: their sound may run on straight from
/// the file before without a picture to keep in step with.
bool isSoundOnlyFile(const QString &path);

/// True for the playlist types (.asx, .wax, .ram), judged by the name's extension: they list
/// other files and sound nothing themselves.
bool isPlaylistFile(const QString &path);
