/*
 * Finds the running program's folder through /proc/self/exe, and loads a module only after
 * checking the very file it opened.
 */
#include "platform/own_module.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string programFolder()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating NUL; a result that fills the buffer may be cut short, so it is
    // refused.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || std::size_t(length) >= sizeof buffer)
        return {};
    std::string path(buffer, std::size_t(length));
    // A program replaced or removed while it runs: its old folder proves nothing.
    if (path.front() != '/' || path.ends_with(" (deleted)"))
        return {};
    // For /usr/bin/korvel this gives /usr/bin; a program directly in / gives an empty text.
    return path.substr(0, path.rfind('/'));
}

namespace {
void *refuse(std::string *why, std::string reason)
{
    if (why)
        *why = std::move(reason);
    return nullptr;
}
} // namespace

void *loadOwnModule(const std::string &path, std::string *why)
{
    // O_NOFOLLOW makes open fail when the last part of the path is a symbolic link.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return refuse(why, path + ": " + std::strerror(errno));
    struct stat status {};
    std::string reason;
    if (fstat(fd, &status) != 0)
        reason = std::strerror(errno);
    else if (!S_ISREG(status.st_mode))
        reason = "not a regular file";
    else if (status.st_uid != 0 && status.st_uid != geteuid())
        reason = "owned by another user";
    else if (status.st_mode & (S_IWGRP | S_IWOTH))
        reason = "writable by others than its owner";
    void *handle = nullptr;
    if (reason.empty()) {
        // Loading through the descriptor's /proc path loads the file checked, not whatever the
        // name points to now.
        const std::string opened = "/proc/self/fd/" + std::to_string(fd);
        handle = dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *error = dlerror();
            reason = error ? error : "cannot be loaded";
        }
    }
    close(fd);
    return handle ? handle : refuse(why, path + ": " + reason);
}
