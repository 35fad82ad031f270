#pragma once

#include <QString>

/// Our own properties window, for when no file manager shows the properties.
class PropertiesWindowPort {
public:
    virtual ~PropertiesWindowPort() = default;

    /// Opens a new non-modal window describing the file at path and returns at once; what
    /// takes time to find out (the media's details) fills in later. Throws PlatformError
    /// when the window cannot be made.
    virtual void showProperties(const QString &path) = 0;
};
