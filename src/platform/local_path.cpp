/*
 * Converts between path text and file-name bytes with surrogate escapes. localPathBytes turns runs
 * of ordinary text into UTF-8 and gives each escaped unit back as its byte; pathFromLocalBytes
 * decodes valid UTF-8 itself and escapes every other byte; displayPath masks the escapes for
 * people; fileUri percent-encodes the recovered bytes. A low surrogate that follows a high one is
 * half of a real pair and is never taken as an escape.
 */
#include "platform/local_path.h"

#include <QDir>

namespace {
// Byte b is stored as 0xDC00 + b; bytes below 0x80 are always valid UTF-8, so only 0x80..0xFF are
// escaped.
constexpr char16_t kEscapeBase = 0xDC00;

bool isEscapedByte(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// Length of the valid UTF-8 sequence at bytes[i], or 0 when it is not one (overlong
// forms, encoded surrogates and code points above U+10FFFF are not valid).
int validSequenceLength(const QByteArray &bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only begin overlong two-byte forms, so two-byte leads start at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte's range narrows for E0 and F0 (overlong forms), ED (surrogates) and F4
        // (above U+10FFFF).
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is invalid, so its lead byte gets escaped.
    if (i + length > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    }
    return length;
}
} // namespace

QByteArray localPathBytes(const QString &path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes += QStringView(path).mid(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        const bool afterHigh = i > 0 && path[i - 1].isHighSurrogate();
        // Ordinary units stay in the pending run, which is converted to UTF-8 in one piece.
        if (isEscapedByte(unit) && !afterHigh) {
            flushRun(i);
            bytes += static_cast<char>(unit - kEscapeBase);
            runStart = i + 1;
        }
    }
    flushRun(path.size());
    return bytes;
}

QString pathFromLocalBytes(const QByteArray &bytes)
{
    QString path;
    path.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = validSequenceLength(bytes, i);
        if (length == 0) {
            // Byte 0xE9 on its own becomes U+DCE9, which localPathBytes turns back into 0xE9.
            path += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            // Decoded here: Qt's decoder would drop a U+FEFF at the start of what it is given
            // as a byte-order mark, and a name may hold one.
            const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
            // The lead keeps its low 7 - length bits: for E3 81 82 that is 0x03, then (0x03 << 6)
            // | 0x01, then (0xC1 << 6) | 0x02, giving U+3042.
            char32_t code = length == 1 ? byte(i) : byte(i) & (0x7F >> length);
            for (int k = 1; k < length; ++k)
                code = (code << 6) | (byte(i + k) & 0x3F);
            if (QChar::requiresSurrogates(code)) {
                path += QChar(QChar::highSurrogate(code));
                path += QChar(QChar::lowSurrogate(code));
            } else {
                path += QChar(char16_t(code));
            }
            i += length;
        }
    }
    return path;
}

QString displayPath(const QString &path)
{
    QString shown = path;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const bool afterHigh = i > 0 && path[i - 1].isHighSurrogate();
        if (isEscapedByte(shown[i].unicode()) && !afterHigh)
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QString fileUri(const QString &path)
{
    QString absolute = path;
    // A relative path is only joined to the working folder; . and .. parts are not resolved.
    if (!path.startsWith(QLatin1Char('/')))
        absolute = QDir::currentPath() + QLatin1Char('/') + path;
    // QUrl would store the text, and so lose escaped bytes: encode the bytes themselves.
    return QStringLiteral("file://") +
           QString::fromLatin1(localPathBytes(absolute).toPercentEncoding("/"));
}
