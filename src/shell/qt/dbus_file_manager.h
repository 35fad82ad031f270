#pragma once

#include <QObject>

#include "shell/file_manager_port.h"

/// The file manager reached through org.freedesktop.FileManager1 on the session bus.
/// Calls are asynchronous: the window never waits for the file manager.
class DBusFileManager : public QObject, public FileManagerPort {
    Q_OBJECT
public:
    /// Long enough for a file manager that the bus has to start first, short enough that
    /// a hung one does not leave the user waiting.
    static constexpr int kDefaultTimeoutMs = 3000;

    explicit DBusFileManager(int timeoutMs = kDefaultTimeoutMs, QObject *parent = nullptr);

    /// No D-Bus call has a parent-window argument here; the startup id lets the file
    /// manager's window come to the front.
    void showItemProperties(const QString &uri, Answer answer) override;

private:
    QString nextStartupId();

    int m_timeoutMs;
    int m_requests = 0;
};
