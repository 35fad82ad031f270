#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>

class QObject;

/// What a file's own tags say about it: its title, artist, album and cover picture.
struct MediaTags {
    QString title;
    QString artist; // several artists joined by " / ", as ID3v2.3 writes them
    QString album;
    QByteArray cover;  // the cover picture as stored (JPEG or PNG); empty when none
    QString coverType; // "image/jpeg" or "image/png"; empty when there is no cover

    bool isEmpty() const
    {
        return title.isEmpty() && artist.isEmpty() && album.isEmpty() && cover.isEmpty();
    }
    bool operator==(const MediaTags &) const = default;
};
Q_DECLARE_METATYPE(MediaTags)

/// The most of a file read for its tags: an ID3v2 tag with a cover, or the metadata at the
/// start of a FLAC or Ogg file. A tag that claims more is read this far and no further.
inline constexpr qsizetype kTagReadLimit = 1 << 20;
/// The longest text kept of one field; a longer one is cut.
inline constexpr qsizetype kTagTextLimit = 1024;

/// The tags in the first bytes of a file: ID3v2 (2.2, 2.3, 2.4), FLAC and Ogg (Vorbis, Opus)
/// comments. Any bytes may come in; what cannot be read is left out.
MediaTags readTags(QByteArrayView head);

/// Text of an ID3v2 frame in its "Latin-1" encoding. Japanese taggers wrote Shift_JIS there:
/// bytes that are valid Shift_JIS with a double-byte character, and could not be Latin-1
/// text, are read as Shift_JIS; anything else as Latin-1.
QString latin1OrShiftJis(QByteArrayView bytes);

/// What the tags name the file as: "title — artist", the title alone without an artist;
/// empty when there is no title.
QString taggedName(const MediaTags &tags);

/// The tags of the local file at path (a path as kept by the playlist), reading at most
/// kTagReadLimit bytes; empty when it cannot be read. Blocks on the file: call it off the
/// UI thread.
MediaTags readFileTags(const QString &path);

/// Reads the tags of the file at path on a worker thread and hands them to done on the UI
/// thread, unless context has gone by then. Returns at once.
void readFileTagsLater(const QString &path, QObject *context,
                       std::function<void(const MediaTags &)> done);
