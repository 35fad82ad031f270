#pragma once

#include <QString>

/// The hidden file list `File1` of the main window: the names of the media files directly
/// inside one folder, in name order. Used on the UI thread only.
class FileListPort {
public:
    virtual ~FileListPort() = default;

    /// Lists the folder at path. Throws FolderListError when it cannot be read; the list
    /// then keeps the folder and names it held before.
    virtual void setPath(const QString &path) = 0;
    /// The folder listed, as it was set.
    virtual QString Path() const = 0;
    /// The number of names listed.
    virtual int ListCount() const = 0;
    /// The name at position i, from 0, without folder part.
    virtual QString List(int i) const = 0;
};
