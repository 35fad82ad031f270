#pragma once

#include <QList>
#include <QString>

#include "playback/media_probe_port.h"
#include "playback/media_tags.h"

/// One line of the properties window: a label and its value.
struct PropertyRow {
    QString label;
    QString value;

    bool operator==(const PropertyRow &) const = default;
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

/// The lines for the file's own tags: title, artist and album, each where the tags have it.
QList<PropertyRow> tagRows(const MediaTags &tags);

/// The lines shown while the media details are still being found out.
QList<PropertyRow> pendingMediaRows();

/// Title of the properties window of the file at path.
QString propertiesTitle(const QString &path);
