#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QObject;

/// What a file's own tags say about it: its title, artist, album and cover picture.
struct MediaTags {
    QString title;
    QString artist; // the artists joined by " / ", as ID3v2.3 writers joined them
    QString album;
    QByteArray cover;         // the cover picture as stored (JPEG or PNG); empty when none
    QString coverType;        // "image/jpeg" or "image/png"; empty when there is no cover
    QStringList artists = {}; // each artist as tagged, where a format keeps them apart

    /// The artists one by one: as tagged, or the one joined text when that is all there is.
    QStringList artistList() const
    {
        return artists.isEmpty() && !artist.isEmpty() ? QStringList{artist} : artists;
    }

    bool isEmpty() const
    {
        return title.isEmpty() && artist.isEmpty() && album.isEmpty() && cover.isEmpty();
    }
    bool operator==(const MediaTags &) const = default;
};
Q_DECLARE_METATYPE(MediaTags)

/// The most read of one tag: an ID3v2 tag with a cover, the metadata at the start of a FLAC
/// or Ogg file, a Matroska file's Tags or Info. A tag that claims more is read this far and
/// no further.
inline constexpr qsizetype kTagReadLimit = 1 << 20;
/// The most read of an MP4 `moov` or an ASF header, or of one Matroska cover: the MP4 and ASF
/// tags sit among the stream tables, which grow with the length of the file. A larger `moov`
/// or header is left unread.
inline constexpr qsizetype kTagBoxReadLimit = 8 << 20;
/// The most read of one file in all, every header looked at included.
inline constexpr qsizetype kTagFileReadLimit = 10 << 20;
/// The longest text kept of one field; a longer one is cut.
inline constexpr qsizetype kTagTextLimit = 1024;
/// The most artists kept apart; the rest are dropped.
inline constexpr qsizetype kTagArtistLimit = 16;

/// The tags of a whole file held in memory, found by its contents: ID3v2 (2.2, 2.3, 2.4) with
/// ID3v1 at the end of an MP3, FLAC and Ogg (Vorbis, Opus) comments, MP4 (`ilst`), Matroska
/// and WebM, ASF (WMA, WMV). Any bytes may come in; what cannot be read is left out. A file
/// cut short gives what its bytes still hold.
MediaTags readTags(QByteArrayView file);

/// Text of an ID3v2 frame in its "Latin-1" encoding, and of an ID3v1 tag. Japanese taggers
/// wrote Shift_JIS there: bytes that are valid Shift_JIS with a double-byte character, and
/// could not be Latin-1 text, are read as Shift_JIS; anything else as Latin-1.
QString latin1OrShiftJis(QByteArrayView bytes);

/// What the tags name the file as: "title — artist", the title alone without an artist;
/// empty when there is no title.
QString taggedName(const MediaTags &tags);

/// The tags of the local file at path (a path as kept by the playlist), read as readTags()
/// reads them, seeking to what it needs and reading at most kTagFileReadLimit bytes; empty
/// when it cannot be read. Blocks on the file: call it off the UI thread.
MediaTags readFileTags(const QString &path);

/// Reads the tags of the file at path on a worker thread and hands them to done on the UI
/// thread, unless context has gone by then. Returns at once.
void readFileTagsLater(const QString &path, QObject *context,
                       std::function<void(const MediaTags &)> done);
