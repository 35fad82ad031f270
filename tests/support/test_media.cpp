/*
 * Makes the test media inside one temporary folder, which the constructor checks before any file
 * is written. make() picks the route by extension. MIDI and RMID bytes are built here from small
 * big-endian, little-endian and variable-length writers. Playlists get an MP3 item and then their
 * own text. Every other type goes to encode(), which finds its row in the recipe table and runs
 * ffmpeg on generated test-pattern and sine inputs. Fixed-seed noise and level-filled .au bytes
 * are pure functions with no use of the folder.
 */
#include "support/test_media.h"

#include <random>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// ffmpeg arguments per type: the streams to make and the container to write them in.
struct Recipe {
    // Compared exactly (case-sensitive) with the requested extension, and the first matching row
    // wins.
    const char *ext;
    // Whether a test-pattern video input is added; video-only types such as m1v get no sine input.
    bool video;
    bool audio;
    // Appended after the inputs and any tags, so these output options apply to the file written.
    QStringList codecs;
};

const QList<Recipe> &recipes()
{
    // The table is built once on first use and never changes, so the returned reference stays
    // valid for the whole run.
    static const QList<Recipe> table = {
        {"mpg",
         true,
         true,
         {"-c:v", "mpeg1video", "-c:a", "mp2", "-muxdelay", "0", "-muxpreload", "0", "-f", "mpeg"}},
        {"mpeg",
         true,
         true,
         {"-c:v", "mpeg1video", "-c:a", "mp2", "-muxdelay", "0", "-muxpreload", "0", "-f", "mpeg"}},
        {"mpe",
         true,
         true,
         {"-c:v", "mpeg1video", "-c:a", "mp2", "-muxdelay", "0", "-muxpreload", "0", "-f", "mpeg"}},
        {"m1v", true, false, {"-c:v", "mpeg1video", "-f", "mpeg1video"}},
        {"mpa", false, true, {"-c:a", "mp2", "-f", "mp2"}},
        {"mp2", false, true, {"-c:a", "mp2", "-f", "mp2"}},
        {"mp3", false, true, {"-c:a", "libmp3lame", "-f", "mp3"}},
        {"avi", true, true, {"-c:v", "mpeg4", "-c:a", "libmp3lame", "-f", "avi"}},
        {"asf", true, true, {"-c:v", "wmv2", "-c:a", "wmav2", "-f", "asf"}},
        {"wma", false, true, {"-c:a", "wmav2", "-f", "asf"}},
        {"mov", true, true, {"-c:v", "mpeg4", "-c:a", "pcm_s16be", "-f", "mov"}},
        {"qt", true, true, {"-c:v", "mpeg4", "-c:a", "pcm_s16be", "-f", "mov"}},
        {"aif", false, true, {"-c:a", "pcm_s16be", "-f", "aiff"}},
        {"aiff", false, true, {"-c:a", "pcm_s16be", "-f", "aiff"}},
        // A compressed sample format makes the muxer write an AIFF-C file.
        {"aifc", false, true, {"-c:a", "pcm_alaw", "-f", "aiff"}},
        {"au", false, true, {"-c:a", "pcm_s16be", "-f", "au"}},
        {"snd", false, true, {"-c:a", "pcm_s16be", "-f", "au"}},
        {"rm", true, true, {"-c:v", "rv10", "-c:a", "ac3", "-f", "rm"}},
        // The types opened from the desktop, each with the codecs such files usually hold.
        {"mp4",
         true,
         true,
         {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-f",
          "mp4"}},
        {"m4v", true, true, {"-c:v", "mpeg4", "-c:a", "aac", "-f", "mp4"}},
        {"mkv",
         true,
         true,
         {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "libvorbis",
          "-f", "matroska"}},
        {"webm",
         true,
         true,
         {"-c:v", "libvpx", "-deadline", "realtime", "-c:a", "libopus", "-ar", "48000", "-f",
          "webm"}},
        {"ogv", true, true, {"-c:v", "libtheora", "-c:a", "libvorbis", "-f", "ogg"}},
        {"wmv", true, true, {"-c:v", "wmv2", "-c:a", "wmav2", "-f", "asf"}},
        {"flv", true, true, {"-c:v", "flv", "-c:a", "libmp3lame", "-f", "flv"}},
        {"3gp", true, true, {"-c:v", "h263", "-c:a", "aac", "-ar", "16000", "-f", "3gp"}},
        {"ts", true, true, {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}},
        {"m2ts", true, true, {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}},
        {"mts", true, true, {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}},
        {"vob", true, true, {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}},
        {"flac", false, true, {"-c:a", "flac", "-f", "flac"}},
        {"ogg", false, true, {"-c:a", "libvorbis", "-f", "ogg"}},
        {"oga", false, true, {"-c:a", "flac", "-f", "oga"}},
        {"opus", false, true, {"-c:a", "libopus", "-ar", "48000", "-f", "opus"}},
        {"m4a", false, true, {"-c:a", "aac", "-f", "ipod"}},
        {"aac", false, true, {"-c:a", "aac", "-f", "adts"}},
        {"wav", false, true, {"-c:a", "pcm_s16le", "-f", "wav"}},
        {"wv", false, true, {"-c:a", "wavpack", "-f", "wv"}},
    };
    return table;
}

// Writes the low `bytes` bytes of value, most significant first: 480 with 2 bytes gives 0x01 0xE0.
void appendBigEndian(QByteArray &out, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Always four bytes, least significant first, as RIFF sizes need.
void appendLittleEndian(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A MIDI delta time in the variable-length form.
void appendVarLength(QByteArray &out, quint32 value)
{
    // Builds the groups back to front: the last 7 bits go in without a continuation bit, and each
    // higher group is prepended with 0x80 set. For 200 (1*128 + 72) the result is 0x81 0x48; for 0
    // it is a single zero byte.
    QByteArray bytes;
    bytes.prepend(static_cast<char>(value & 0x7f));
    while ((value >>= 7) != 0)
        bytes.prepend(static_cast<char>((value & 0x7f) | 0x80));
    out.append(bytes);
}

} // namespace

const QStringList &TestMediaFolder::mediaExtensions()
{
    // mid, rmi, asx, wax and ram have no recipe row; make() writes them itself.
    static const QStringList list = {"mpg", "mpeg", "mpe", "m1v", "mpa", "mp2",  "mp3",  "avi",
                                     "asf", "wma",  "mov", "qt",  "aif", "aiff", "aifc", "au",
                                     "snd", "rm",   "mid", "rmi", "asx", "wax",  "ram"};
    return list;
}

const QStringList &TestMediaFolder::desktopExtensions()
{
    static const QStringList list = {"mp4", "m4v",  "mkv",  "webm", "ogv", "wmv",  "flv",
                                     "3gp", "ts",   "m2ts", "mts",  "vob", "flac", "ogg",
                                     "oga", "opus", "m4a",  "aac",  "wav", "wv"};
    return list;
}

TestMediaFolder::TestMediaFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder for test media");
}

QString TestMediaFolder::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

QString TestMediaFolder::make(const QString &ext, const QString &baseName, double seconds,
                              QSize pictureSize)
{
    const QString name = baseName + QLatin1Char('.') + ext;
    if (ext == QLatin1String("mid"))
        return writeFile(name, midiFile(seconds));
    if (ext == QLatin1String("rmi"))
        return writeFile(name, rmiFile(seconds));
    // A playlist needs a real item, so an MP3 named "<baseName>_item" is made first. Only its file
    // name is listed, which makes the entry relative to the folder.
    if (ext == QLatin1String("asx") || ext == QLatin1String("wax") || ext == QLatin1String("ram")) {
        const QString item =
            make(QStringLiteral("mp3"), baseName + QStringLiteral("_item"), seconds);
        return makePlaylist(name, {QFileInfo(item).fileName()});
    }
    // Tags are empty here; only makeTagged() passes them.
    return encode(ext, baseName, seconds, pictureSize, {});
}

QString TestMediaFolder::makeTagged(const QString &ext, const QString &baseName, double seconds,
                                    const QStringList &tags)
{
    // The picture size is fixed because tags are the only thing this call varies; sound-only types
    // ignore it.
    return encode(ext, baseName, seconds, QSize(176, 144), tags);
}

QString TestMediaFolder::encode(const QString &ext, const QString &baseName, double seconds,
                                QSize pictureSize, const QStringList &tags)
{
    const QString name = baseName + QLatin1Char('.') + ext;
    // An extension with no row falls through the loop to the throw at the end, including mid or a
    // playlist type passed to makeTagged().
    for (const Recipe &r : recipes()) {
        if (ext != QLatin1String(r.ext))
            continue;
        const QString duration = QString::number(seconds);
        // -y overwrites a file of the same name, so making one name twice replaces it.
        QStringList args = {"-hide_banner", "-nostdin", "-v", "error", "-y"};
        if (r.video)
            args << "-f"
                 << "lavfi"
                 << "-i"
                 << QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3")
                        .arg(pictureSize.width())
                        .arg(pictureSize.height())
                        .arg(duration);
        if (r.audio)
            args
                << "-f"
                << "lavfi"
                << "-i"
                << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(duration);
        for (const QString &tag : tags)
            args << "-metadata" << tag;
        // -t caps the output at the requested length, so the longer stream does not set the file's
        // duration.
        args << r.codecs << "-t" << duration << filePath(name);
        QProcess ffmpeg;
        // Merged channels let readAll() below return ffmpeg's error text for the exception
        // message.
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        ffmpeg.start(QStringLiteral("ffmpeg"), args);
        // A timeout after 60 s, a crash and a non-zero exit are all treated as a failure.
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
            ffmpeg.exitCode() != 0)
            throw std::runtime_error("ffmpeg failed for " + name.toStdString() + ": " +
                                     ffmpeg.readAll().toStdString());
        return filePath(name);
    }
    throw std::runtime_error("no recipe for test media type " + ext.toStdString());
}

QString TestMediaFolder::makePlaylist(const QString &name, const QStringList &items)
{
    QByteArray text;
    // Chosen by the name's extension, ignoring case. A .ram file is one item per line; .asx, .wax
    // and any other name get the ASX XML form.
    if (name.endsWith(QLatin1String(".ram"), Qt::CaseInsensitive)) {
        for (const QString &item : items)
            text += item.toUtf8() + '\n';
    } else {
        text = "<asx version=\"3.0\">\n  <title>Korvel test</title>\n";
        for (const QString &item : items)
            text += "  <entry><ref href=\"" + item.toHtmlEscaped().toUtf8() + "\"/></entry>\n";
        text += "</asx>\n";
    }
    return writeFile(name, text);
}

QString TestMediaFolder::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(filePath(name));
    // A short write counts as failure too; Truncate makes a rewrite of the same name replace the
    // old contents entirely.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file " + name.toStdString());
    return f.fileName();
}

// Each byte is the low byte of a 32-bit xorshift state that starts from a fixed seed. The same
// count therefore always yields the same bytes, and a longer call begins with the shorter one's
// bytes.
QByteArray TestMediaFolder::noise(int count)
{
    QByteArray out;
    out.reserve(count);
    quint32 state = 0x2545f491u;
    for (int i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        out.append(static_cast<char>(state & 0xff));
    }
    return out;
}

QByteArray TestMediaFolder::noiseWithAStream()
{
    // The fixed seed keeps the bytes identical on every run and every standard library, because
    // mt19937's output is defined by the standard.
    std::mt19937 random(7);
    QByteArray out(300000, Qt::Uninitialized);
    for (char &byte : out)
        byte = static_cast<char>(random() & 0xff);
    return out;
}

QByteArray TestMediaFolder::midiFile(double seconds)
{
    // 480 ticks per quarter note at 120 beats a minute: 960 ticks a second.
    const auto noteTicks = static_cast<quint32>(seconds * 960.0);
    QByteArray track;
    appendVarLength(track, 0);
    track.append("\xff\x51\x03\x07\xa1\x20", 6); // tempo: 500000 us a quarter note
    appendVarLength(track, 0);
    track.append("\xc0\x00", 2); // program: acoustic grand piano
    appendVarLength(track, 0);
    track.append("\x90\x45\x64", 3); // note on A4
    appendVarLength(track, noteTicks);
    track.append("\x80\x45\x40", 3); // note off
    appendVarLength(track, 0);
    track.append("\xff\x2f\x00", 3); // end of track

    // The header length field is always 6. Format 0 holds a single track, and 480 is the
    // ticks-per-quarter division the tick count above assumes.
    QByteArray out("MThd", 4);
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, 0, 2); // format 0
    appendBigEndian(out, 1, 2); // one track
    appendBigEndian(out, 480, 2);
    out.append("MTrk", 4);
    // The track length is written before the track bytes, so the track must be complete before
    // this point.
    appendBigEndian(out, static_cast<quint32>(track.size()), 4);
    out.append(track);
    return out;
}

QByteArray TestMediaFolder::levelAuFile(qint16 level, int frames, int rate)
{
    QByteArray out(".snd");
    // Six 4-byte header fields make the 24 bytes, so the samples begin right after them.
    appendBigEndian(out, 24, 4);                      // header size
    // Bytes of sound: frames × 2 channels × 2 bytes, so 100 frames give 400.
    appendBigEndian(out, quint32(frames) * 2 * 2, 4); // data size
    appendBigEndian(out, 3, 4);                       // 16-bit linear PCM
    appendBigEndian(out, quint32(rate), 4);
    appendBigEndian(out, 2, 4); // channels
    // Two samples per frame, one for each channel. The cast to quint16 keeps a negative level's
    // two's-complement bits, so -1 is written as 0xFF 0xFF.
    for (int i = 0; i < frames * 2; ++i)
        appendBigEndian(out, quint16(level), 2);
    return out;
}

QByteArray TestMediaFolder::rmiFile(double seconds)
{
    QByteArray smf = midiFile(seconds);
    QByteArray data("RMID", 4);
    data.append("data", 4);
    appendLittleEndian(data, static_cast<quint32>(smf.size()));
    data.append(smf);
    // A RIFF chunk of odd length is followed by one pad byte, which its own size field does not
    // count.
    if (smf.size() % 2 != 0)
        data.append('\0');
    QByteArray out("RIFF", 4);
    // The RIFF size covers "RMID", the data chunk's header, the MIDI bytes and any pad byte, but
    // not "RIFF" or this size field itself.
    appendLittleEndian(out, static_cast<quint32>(data.size()));
    out.append(data);
    return out;
}
