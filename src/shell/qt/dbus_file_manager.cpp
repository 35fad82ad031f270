/*
 * Carries out FileManagerPort by calling ShowItemProperties on the desktop file manager's
 * FileManager1 interface over the session bus. The call is asynchronous: the answer callback runs
 * when a reply, an error or the timeout arrives, or runs at once with false when there is no
 * session bus. Each call carries a startup id made from the process id and a request counter kept
 * in the object.
 */
#include "shell/qt/dbus_file_manager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>

#include "platform/event_guard.h"

namespace {
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");
} // namespace

DBusFileManager::DBusFileManager(int timeoutMs, QObject *parent)
    : QObject(parent), m_timeoutMs(timeoutMs)
{}

QString DBusFileManager::nextStartupId()
{
    // No user timestamp is at hand, so the id carries none ("_TIME" is optional).
    return QStringLiteral("korvel-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_requests);
}

void DBusFileManager::showItemProperties(const QString &uri, Answer answer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the answer is given before this function returns, as the port allows.
    if (!bus.isConnected()) {
        answer(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("ShowItemProperties"));
    // The arguments go in the interface's order: a list of URIs, then the startup id.
    call << QStringList{uri} << nextStartupId();
    // The timeout passed to asyncCall makes a hung file manager end in an error after m_timeoutMs;
    // the watcher's parent is this object.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, answer = std::move(answer)] {
                // The watcher is the sender of the signal being handled, so it is deleted later
                // rather than right away.
                watcher->deleteLater();
                // Any error counts as not taken: no such service, an error reply, or the timeout.
                const bool taken = !watcher->isError();
                guardEvent("properties", [&] { answer(taken); });
            });
}
