#pragma once

#include <QList>
#include <QString>

/// One line of the properties window: a label and its value.
struct PropertyRow {
    QString label;
    QString value;

    bool operator==(const PropertyRow &) const = default;
};

/// What the media engine found out about a file.
struct MediaDetails {
    struct AudioTrack {
        QString codec;
        int rate = 0; // samples per second; 0 when unknown
        int channels = 0;
    };
    struct VideoTrack {
        QString codec;
        int width = 0; // pixels; 0 when unknown
        int height = 0;
    };

    bool parsed = false; // false when the engine could not read the file
    bool gaveUp = false; // the file was too large or took too long to read: nothing is known
    qint64 durationMs = -1;
    QList<AudioTrack> audio;
    QList<VideoTrack> video;
    qint64 bitRate = 0;    // bits per second over all streams; 0 when unknown
    int playlistItems = 0; // entries of a playlist file (.asx, .wax, .ram); 0 otherwise
};

/// Name, folder, size, type and modified date of the file at path (a path as kept by the
/// playlist, escaped bytes included). A missing file gives name, folder and a line that
/// says it is missing.
QList<PropertyRow> fileRows(const QString &path);

/// The size of the file at path in bytes; -1 when it cannot be read.
qint64 fileSizeOf(const QString &path);

/// The lines for the media details. fileSize (bytes, -1 unknown) gives an average bit rate
/// when the engine reports none.
QList<PropertyRow> mediaRows(const MediaDetails &details, qint64 fileSize);

/// The lines shown while the media details are still being found out.
QList<PropertyRow> pendingMediaRows();

/// Title of the properties window of the file at path.
QString propertiesTitle(const QString &path);
