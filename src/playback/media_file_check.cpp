#include "playback/media_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/local_path.h"
#include "playback/media_address.h"
#include "playback/media_types.h"

namespace {
// The start of a regular file (never a pipe or a device: the caller made sure), up to max.
QByteArray fileHead(const QByteArray &native, qsizetype max)
{
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray head(max, Qt::Uninitialized);
    const ssize_t got = ::read(fd, head.data(), size_t(max));
    ::close(fd);
    head.truncate(got > 0 ? qsizetype(got) : 0);
    return head;
}
} // namespace

MediaProblem checkMediaFile(const QString &path)
{
    const QByteArray native = localPathBytes(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(native.constData(), &st) != 0)
        return MediaProblem::Missing;
    if (S_ISDIR(st.st_mode))
        return MediaProblem::Folder;
    if (!S_ISREG(st.st_mode))
        return MediaProblem::NotRegularFile;
    if (::access(native.constData(), R_OK) != 0)
        return MediaProblem::Unreadable;
    if (st.st_size == 0)
        return MediaProblem::Empty;
    if (st.st_size > kMaxPlaylistBytes && isPlaylistFile(path))
        return MediaProblem::TooManyItems;
    // A manifest of adaptive streaming, whatever its name, would have the engine fetch the
    // parts it lists from wherever it says, past every check of ours.
    if (textStart(fileHead(native, kTextStartBytes)) &&
        isStreamingManifest(fileHead(native, kManifestHeadBytes)))
        return MediaProblem::Undecodable;
    return MediaProblem::None;
}
