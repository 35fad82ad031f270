#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class PlaybackControlPort;

/// One window for files opened from the desktop. Every window queues for the session bus
/// name org.korvel.Korvel and serves org.freedesktop.Application there; the bus hands the
/// name on to the next window in the queue when its holder closes. A start with files that
/// finds the name held gives the files to its holder instead of opening a window.
///
/// The name is Korvel's own rather than its MPRIS name: a second window holds another MPRIS
/// name, which no start could find, and the MPRIS name cannot wait in the queue. The bus
/// forgets the name with the process, so nothing outlives a run.
class ApplicationService : public QObject {
    Q_OBJECT
public:
    static const QString kServiceName;
    static const QString kObjectPath;

    explicit ApplicationService(QDBusConnection bus, QObject *parent = nullptr);
    ~ApplicationService() override;

    /// The start with files: exports the object, then tries to take the name at once.
    /// True when another window holds it (the files are then for that window); false when
    /// this start is to open its own window: no session bus, or no other window.
    bool anotherWindowServes();
    /// Hands the paths (absolute ones as file:// URIs, anything else as given, for the window
    /// to refuse with its reason) to the window that holds the name and raises it;
    /// true when it took them. The caller then exits; otherwise it opens its own window.
    bool handOver(const QStringList &paths);
    /// The window's side: serves requests on window and waits in the queue for the name
    /// (or keeps it, when handOver took it). False without a session bus.
    bool serve(PlaybackControlPort &window);
    /// True while this window holds the name.
    bool holdsName() const;

public slots:
    // org.freedesktop.Application, called over the bus.
    void Activate(const QVariantMap &platformData);
    void Open(const QStringList &uris, const QVariantMap &platformData);
    void ActivateAction(const QString &actionName, const QVariantList &parameter,
                        const QVariantMap &platformData);

private:
    bool exportObject();

    QDBusConnection m_bus;
    PlaybackControlPort *m_window = nullptr;
    bool m_exported = false;
};
