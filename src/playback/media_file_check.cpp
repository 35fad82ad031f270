#include "playback/media_file_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/local_path.h"
#include "playback/media_types.h"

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
    return MediaProblem::None;
}
