// A file read for its tags: ID3v2 in every version with ID3v1, FLAC and Ogg comments, MP4,
// Matroska and WebM, ASF; and its start read for an MPEG video picture size.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "playback/media_tags.h"
#include "playback/mpeg_video_header.h"

namespace {
// A field as it is shown: one line, bounded, trimmed.
void checkText(const QString &text)
{
    FUZZ_CHECK(text.size() <= kTagTextLimit);
    FUZZ_CHECK(text == text.trimmed());
    for (const QChar c : text)
        FUZZ_CHECK(c.category() != QChar::Other_Control);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FUZZ_BYTES(data, size);
    const MediaTags tags = readTags(bytes);
    checkText(tags.title);
    checkText(tags.artist);
    // The artists kept apart, bounded, and the line's text is them joined.
    FUZZ_CHECK(tags.artists.size() <= kTagArtistLimit);
    for (const QString &artist : tags.artists)
        checkText(artist);
    FUZZ_CHECK(tags.artists.isEmpty() == tags.artist.isEmpty());
    FUZZ_CHECK(tags.artists.join(QStringLiteral(" / ")).startsWith(tags.artist));
    checkText(tags.album);
    // A cover is a piece of the input, and a picture by its own bytes.
    FUZZ_CHECK(tags.cover.size() <= bytes.size());
    FUZZ_CHECK(tags.cover.isEmpty() == tags.coverType.isEmpty());
    if (tags.coverType == QStringLiteral("image/jpeg"))
        FUZZ_CHECK(tags.cover.startsWith("\xff\xd8\xff"));
    else if (!tags.cover.isEmpty())
        FUZZ_CHECK(tags.coverType == QStringLiteral("image/png") &&
                   tags.cover.startsWith("\x89PNG"));
    FUZZ_CHECK(taggedName(tags).isEmpty() == tags.title.isEmpty());

    // Any bytes read as a frame's "Latin-1" text give text, of no more characters than bytes.
    const QString text = latin1OrShiftJis(bytes);
    FUZZ_CHECK(text.isEmpty() == bytes.isEmpty());
    FUZZ_CHECK(text.size() <= bytes.size());

    // No size, or one that the header's twelve-bit fields hold.
    const QSize picture = mpegVideoPictureSize(bytes);
    FUZZ_CHECK(!picture.isValid() || (picture.width() > 0 && picture.width() < 4096 &&
                                      picture.height() > 0 && picture.height() < 4096));
    return 0;
}
