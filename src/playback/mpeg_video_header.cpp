#include "playback/mpeg_video_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QSize mpegVideoPictureSize(QByteArrayView bytes)
{
    // sequence_header_code, then 12 bits of width, 12 of height, 4 of aspect ratio, 4 of
    // frame rate, 18 of bit rate and a marker bit that is always 1.
    constexpr qsizetype kFieldBytes = 7;
    const auto at = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    for (qsizetype i = 0; i + 4 + kFieldBytes <= bytes.size(); ++i) {
        if (at(i) != 0 || at(i + 1) != 0 || at(i + 2) != 1 || at(i + 3) != 0xb3)
            continue;
        const qsizetype f = i + 4;
        const int width = (at(f) << 4) | (at(f + 1) >> 4);
        const int height = ((at(f + 1) & 0x0f) << 8) | at(f + 2);
        const int aspect = at(f + 3) >> 4;
        const int rate = at(f + 3) & 0x0f;
        const bool marker = (at(f + 6) & 0x20) != 0;
        // The same four bytes may stand by chance in sound data, or a transport packet's
        // header may cut through the fields: such a header has codes no stream uses.
        if (width > 0 && height > 0 && aspect >= 1 && aspect <= 14 && rate >= 1 && rate <= 8 &&
            marker)
            return QSize(width, height);
    }
    return QSize();
}

QSize mpegVideoPictureSizeOfFile(const QByteArray &path)
{
    // Not blocking on a FIFO or a device: only a regular file is read.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    QByteArray head(kMpegHeaderSearchBytes, Qt::Uninitialized);
    struct stat info {};
    const ssize_t got = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                            ? ::pread(fd, head.data(), static_cast<size_t>(head.size()), 0)
                            : -1;
    ::close(fd);
    if (got <= 0)
        return {};
    return mpegVideoPictureSize(QByteArrayView(head.constData(), got));
}
