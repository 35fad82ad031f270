#include "playback/media_file_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/local_path.h"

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
    return MediaProblem::None;
}
