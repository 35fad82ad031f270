/*
 * The integer writers fill a fixed-width buffer from one end, shifting the value as they go, so
 * bits that do not fit are dropped. The frame builders put an id, the data's size and, for 2.3 and
 * 2.4, two flag bytes before the data. tag() wraps frames already joined together in a ten-byte
 * header and appends zero padding.
 */
#pragma once

// Byte builders for the tag tests: numbers in the byte orders tags use, ID3v2 frames and
// tags, text in the encodings taggers wrote, and pictures as small as their signatures.

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

namespace tag_bytes {
using namespace Qt::StringLiterals;

// Seven bits per byte, most significant first, so no byte has its top bit set; e.g. 200 gives 00
// 00 01 48.
inline QByteArray syncSafe(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 3; i >= 0; --i, v >>= 7)
        b[i] = char(v & 0x7f);
    return b;
}

// e.g. be(0x1234, 3) gives 00 12 34.
inline QByteArray be(quint64 v, int bytes)
{
    QByteArray b(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        b[i] = char(v & 0xff);
    return b;
}

inline QByteArray le(quint64 v, int bytes)
{
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i, v >>= 8)
        b[i] = char(v & 0xff);
    return b;
}

inline QByteArray le32(quint32 v)
{
    return le(v, 4);
}

inline QByteArray tag(int major, const QByteArray &frames, quint8 flags = 0, int padding = 16)
{
    // The header's size counts the frames plus padding, not the ten header bytes themselves.
    return "ID3" + QByteArray(1, char(major)) + QByteArray(1, '\0') + QByteArray(1, char(flags)) +
           syncSafe(quint32(frames.size() + padding)) + frames + QByteArray(padding, '\0');
}

inline QByteArray frame22(const char *id, const QByteArray &data)
{
    return QByteArray(id) + be(quint32(data.size()), 3) + data;
}

inline QByteArray frame23(const char *id, const QByteArray &data, quint8 format = 0)
{
    // Unlike frame24, the size here is plain big-endian, not sync-safe.
    return QByteArray(id) + be(quint32(data.size()), 4) + '\0' + char(format) + data;
}

inline QByteArray frame24(const char *id, const QByteArray &data, quint8 format = 0)
{
    return QByteArray(id) + syncSafe(quint32(data.size())) + '\0' + char(format) + data;
}

inline QByteArray utf16(const QString &s, bool bigEndian, bool bom = true)
{
    QStringEncoder encoder(bigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE);
    QByteArray bytes = encoder(s);
    // The mark is written in the same byte order as the text that follows it.
    if (bom)
        bytes.prepend(bigEndian ? "\xfe\xff" : "\xff\xfe");
    return bytes;
}

inline QByteArray sjis(const QString &s)
{
    return QStringEncoder("Shift_JIS")(s);
}

// A picture as small as its type's signature needs.
inline const QByteArray kJpeg = "\xff\xd8\xff\xe0\x00\x10JFIF\x00\xff\x00\xff\xd9"_ba;
inline const QByteArray kPng = "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR"_ba;

inline const QString kTokyo = QStringLiteral("東京タワー");
inline const QString kArtist = QStringLiteral("山田 花子");
} // namespace tag_bytes
