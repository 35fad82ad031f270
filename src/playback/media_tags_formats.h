#pragma once

// What the readers of each tag format share: the bytes they read from, the text rules and
// the cover they offer. Used by media_tags*.cpp only.

#include <algorithm>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "playback/media_tags.h"

namespace tags {

/// A file to read tags from, a piece at a time: in memory, or on disk read by seeking. Every
/// read counts against kTagFileReadLimit; once that is spent, reads give nothing.
class Source {
public:
    explicit Source(qint64 size) : m_size(std::max<qint64>(size, 0)) {}
    virtual ~Source() = default;
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    qint64 size() const { return m_size; }
    /// Up to count bytes at offset: fewer at the end of the file or of the budget.
    QByteArray read(qint64 offset, qint64 count);

protected:
    virtual QByteArray readAt(qint64 offset, qint64 count) = 0;

private:
    qint64 m_size;
    qint64 m_left = kTagFileReadLimit;
};

quint64 bigEndian(QByteArrayView b, qsizetype at, int bytes);
quint64 littleEndian(QByteArrayView b, qsizetype at, int bytes);

/// A field as it is shown on one line: no control characters, no outer spaces, bounded.
QString cleaned(QString text);
/// UTF-16: the byte order its mark says, little-endian without one.
QString utf16(QByteArrayView bytes);
QString utf16be(QByteArrayView bytes);

/// Adds one artist's name (cleaned; empty names and repeats are dropped) and keeps the
/// joined text in step.
void addArtist(MediaTags &tags, const QString &name);

/// The type a picture's own bytes show: JPEG or PNG, whatever its tag claims.
QString pictureType(QByteArrayView data);

inline constexpr quint8 kFrontCover = 3;

struct Picture {
    QByteArrayView data;
    quint8 kind = kFrontCover;
};

/// Keeps the front cover, or else the first picture there is; front says whether the kept one
/// is the front cover.
void offerCover(MediaTags &tags, bool &front, const Picture &picture);

// One reader per format. Each is handed a source whose contents showed it the format.
bool isId3v2(QByteArrayView head);
bool mayEndWithId3v1(QByteArrayView head);
MediaTags readId3v2(Source &source);
/// Fills the fields still empty from an ID3v1 tag in the last 128 bytes.
void addId3v1(MediaTags &tags, Source &source);

MediaTags readFlac(Source &source);
MediaTags readOgg(Source &source);

bool isMp4(QByteArrayView head);
MediaTags readMp4(Source &source);

bool isMatroska(QByteArrayView head);
MediaTags readMatroska(Source &source);

bool isAsf(QByteArrayView head);
MediaTags readAsf(Source &source);

} // namespace tags
