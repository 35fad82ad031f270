#pragma once

#include <functional>

#include <QString>

/// The desktop's file manager, as far as it shows the properties of a file.
class FileManagerPort {
public:
    /// Runs on the UI thread once the file manager has answered: taken is true when it
    /// took the request, false when none answered (none running, an error, no answer in
    /// time).
    using Answer = std::function<void(bool taken)>;

    virtual ~FileManagerPort() = default;

    /// Asks the file manager to show the properties of the file at uri (a file:// URI).
    /// Returns at once without waiting; answer runs later, or before returning when it is
    /// already clear that no file manager can be reached. Called on the UI thread.
    virtual void showItemProperties(const QString &uri, Answer answer) = 0;
};
