#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// Short media files made on the spot for tests: every one of the 23 listed types and of
/// those opened from the desktop, broken
/// files for the cannot-play cases, and the playlist texts. Encoded types come from ffmpeg;
/// MIDI and the playlists are written here. Files live in a temporary folder that goes
/// away with the object.
class TestMediaFolder {
public:
    /// The 23 extensions the program lists, without the dot.
    static const QStringList &mediaExtensions();
    /// The extensions of the types opened from the desktop only, without the dot.
    static const QStringList &desktopExtensions();

    TestMediaFolder();

    /// The folder holding the files.
    QString path() const { return m_dir.path(); }
    /// Full path of a file name inside the folder (the file need not exist).
    QString filePath(const QString &name) const;

    /// Makes "<baseName>.<ext>", a clip of about `seconds` (MIDI: one short note) and
    /// returns its path. ext is one of mediaExtensions() or desktopExtensions(), or
    /// "asx"/"wax"/"ram" which
    /// make a playlist of `items` (see makePlaylist). Video is a bright test pattern of
    /// pictureSize. Throws std::runtime_error when the encoder fails.
    QString make(const QString &ext, const QString &baseName = QStringLiteral("clip"),
                 double seconds = 0.4, QSize pictureSize = QSize(176, 144));
    /// The same as make() for a sound-only type, with the file's own tags ("title=...",
    /// "artist=...", as ffmpeg writes them for the type: ID3v2 in MP3, comments in FLAC).
    QString makeTagged(const QString &ext, const QString &baseName, double seconds,
                       const QStringList &tags);
    /// Writes a playlist file `name` (its type from the extension: .asx/.wax or .ram)
    /// listing items as given: plain names are relative to the folder.
    QString makePlaylist(const QString &name, const QStringList &items);
    /// Writes raw bytes to `name` and returns its path.
    QString writeFile(const QString &name, const QByteArray &bytes);
    /// `count` bytes of fixed pseudo-random noise (the same every run).
    static QByteArray noise(int count);
    /// 300000 bytes of noise in which the engine finds an MPEG audio stream, though nothing
    /// in it decodes to sound (found by trying seeds of the standard Mersenne Twister).
    static QByteArray noiseWithAStream();

    /// A tiny standard MIDI file: one note of about `seconds`.
    static QByteArray midiFile(double seconds);
    /// The same wrapped in a RIFF "RMID" container.
    static QByteArray rmiFile(double seconds);
    /// A Sun .au file of `frames` 16-bit stereo frames at `rate`, every sample `level`:
    /// uncompressed, exactly that long, and told apart from another by its level alone.
    static QByteArray levelAuFile(qint16 level, int frames, int rate);

private:
    QString encode(const QString &ext, const QString &baseName, double seconds, QSize pictureSize,
                   const QStringList &tags);

    QTemporaryDir m_dir;
};
