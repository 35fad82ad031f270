#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>

/// Bytes of a file's start searched for an MPEG video sequence header: it comes with the
/// first picture, within the first packets of a program or transport stream.
inline constexpr qsizetype kMpegHeaderSearchBytes = 256 << 10;

/// The picture size the first intact MPEG-1 or MPEG-2 video sequence header in bytes gives:
/// bytes from the start of an elementary, program or transport stream. Empty when there is
/// none. The engine knows this size only once it decodes the picture, which reading a file's
/// details does not do.
QSize mpegVideoPictureSize(QByteArrayView bytes);

/// The picture size mpegVideoPictureSize() finds in the start of the regular file at `path`
/// (the file system's bytes); empty for anything else. Reads, so never on the UI thread where
/// the file may be slow to answer.
QSize mpegVideoPictureSizeOfFile(const QByteArray &path);
