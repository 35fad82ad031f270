// Local path text from file-name bytes and back: the bytes survive, the shown form and the
// file:// URI stay in step with them.
#include <cstddef>
#include <cstdint>

#include <QDir>
#include <QStringDecoder>

#include "desktop/command_line.h"
#include "fuzz_check.h"
#include "platform/local_path.h"

namespace {
bool isEscapedAt(const QString &text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    return unit >= 0xDC80 && unit <= 0xDCFF && !(i > 0 && text[i - 1].isHighSurrogate());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FUZZ_BYTES(data, size);

    // Bytes to text and back are the same bytes.
    const QString path = pathFromLocalBytes(bytes);
    FUZZ_CHECK(localPathBytes(path) == bytes);
    // Valid UTF-8 is read as Qt reads it, a byte-order mark being a character of the name;
    // nothing is escaped then.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        FUZZ_CHECK(path == decoded);

    // The shown form has the same length, and no escaped byte is left in it.
    const QString shown = displayPath(path);
    FUZZ_CHECK(shown.size() == path.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        FUZZ_CHECK(!isEscapedAt(shown, i));

    // The URI is plain ASCII and names the same file: the command line, a drop and D-Bus
    // read it back to the same path (a NUL names no file at all).
    const QString uri = fileUri(path);
    FUZZ_CHECK(uri.startsWith(QLatin1String("file:///")));
    for (QChar c : uri)
        FUZZ_CHECK(c.unicode() > 0x20 && c.unicode() < 0x7F);
    const QString absolute =
        path.startsWith(QLatin1Char('/')) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    const QString back = localPathFromUri(uri.toLatin1());
    FUZZ_CHECK(back == (absolute.contains(QChar(0)) ? QString() : absolute));

    // Any UTF-16 text (lone surrogates included) gives bytes that are stable from then on.
    const QString text(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    const QByteArray textBytes = localPathBytes(text);
    FUZZ_CHECK(localPathBytes(pathFromLocalBytes(textBytes)) == textBytes);
    FUZZ_CHECK(displayPath(text).size() == text.size());
    return 0;
}
