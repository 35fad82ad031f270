/*
 * Serves the MPRIS 2 root and player interfaces on the session bus by hanging two adaptors on one
 * MprisService object; each adaptor turns a bus call into a call on the window port or on
 * MprisPlayer. Each command ends with refresh, which asks MprisPlayer which properties changed and
 * sends them in one PropertiesChanged signal, but only after registerOnBus has taken a name.
 * OpenUri answers a refused address through the service's QDBusContext, so that answer needs a
 * call dispatched from the bus. Seeked comes from the player adaptor, both for seeks asked over
 * the bus and for those the window announces.
 */
#include "desktop/dbus/mpris_service.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <QVariantMap>

#include "desktop/playback_control_port.h"
#include "platform/version.h"
#include "playback/media_types.h"

const QString MprisService::kServiceName = QStringLiteral("org.mpris.MediaPlayer2.korvel");
const QString MprisService::kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

namespace {
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The address named in an error reply: enough to tell which call it was.
constexpr qsizetype kNamedUriChars = 200;
} // namespace

/// org.mpris.MediaPlayer2: who the player is and the window's Raise and Quit.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    // Made a child of object, so registerObject with its default options exports it at that
    // object's path; only a reference to window is kept, so the window must outlive the adaptor.
    MprisRootAdaptor(QObject *object, PlaybackControlPort &window)
        : QDBusAbstractAdaptor(object), m_window(window)
    {}

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Korvel"); }
    QString desktopEntry() const { return QString::fromLatin1(kKorvelAppId); }
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    // The types the playlist takes, by the names the desktop's MIME database gives them.
    QStringList supportedMimeTypes() const { return mediaMimeTypes(); }

public slots:
    void Raise() { m_window.raiseWindow(); }
    // After the reply has gone: closing the last window ends the program.
    void Quit()
    {
        // The lambda holds the window reference, not the adaptor, and parent() is the timer's
        // context, so the queued quit is dropped if the service object goes first.
        QTimer::singleShot(0, parent(), [&window = m_window] { window.quit(); });
    }

private:
    PlaybackControlPort &m_window;
};

/// org.mpris.MediaPlayer2.Player: the playback buttons, pause and position.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    // player() returns a member of the service that is built before the constructor body creates
    // this adaptor, so the reference is bound to a finished object.
    MprisPlayerAdaptor(MprisService *service)
        : QDBusAbstractAdaptor(service), m_service(service), m_player(service->player())
    {}

    QString playbackStatus() const { return m_player.playbackStatus(); }
    // Korvel plays at normal speed only; a rate asked for is ignored.
    double rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap metadata() const
    {
        const MprisPlayer::Track track = m_player.track();
        // mpris:trackid is always present; with nothing loaded it holds MprisPlayer::kNoTrack and
        // no other key follows.
        QVariantMap map{
            {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(track.trackId))}};
        if (track.url.isEmpty())
            return map;
        map.insert(QStringLiteral("xesam:title"), track.title);
        map.insert(QStringLiteral("xesam:url"), track.url);
        if (!track.artist.isEmpty())
            map.insert(QStringLiteral("xesam:artist"), track.artist);
        if (!track.album.isEmpty())
            map.insert(QStringLiteral("xesam:album"), track.album);
        if (!track.artUrl.isEmpty())
            map.insert(QStringLiteral("mpris:artUrl"), track.artUrl);
        // Length is in microseconds and 0 means not known, so the key is left out rather than sent
        // as zero; 215000 ms becomes 215000000.
        if (track.length > 0)
            map.insert(QStringLiteral("mpris:length"), qlonglong(track.length));
        return map;
    }
    // The player's own volume, the one its strip shows.
    double volume() const { return m_player.volume(); }
    void setVolume(double volume)
    {
        // Through run, so a changed volume goes out as a Volume change at once; MprisPlayer clamps
        // the value and ignores NaN.
        run([this, volume] { m_player.setVolume(volume); });
    }
    qlonglong position() const { return m_player.position(); }
    bool canGoNext() const { return m_player.canGoNext(); }
    bool canGoPrevious() const { return m_player.canGoPrevious(); }
    bool canPlay() const { return m_player.canPlay(); }
    bool canPause() const { return m_player.canPause(); }
    bool canSeek() const { return m_player.canSeek(); }
    bool canControl() const { return true; }

public slots:
    void Next()
    {
        run([this] { m_player.next(); });
    }
    void Previous()
    {
        run([this] { m_player.previous(); });
    }
    void Pause()
    {
        run([this] { m_player.pause(); });
    }
    void PlayPause()
    {
        run([this] { m_player.playPause(); });
    }
    void Stop()
    {
        run([this] { m_player.stop(); });
    }
    void Play()
    {
        run([this] { m_player.play(); });
    }
    void Seek(qlonglong Offset)
    {
        // Seeked goes only when the player moved within the track; a seek past the end moves to
        // the next entry instead, and refresh then reports the new Metadata. From 10000000 with
        // offset 5000000, Seeked carries 15000000.
        if (const auto moved = m_player.seek(Offset))
            emit Seeked(*moved);
        m_service->refresh();
    }
    void SetPosition(const QDBusObjectPath &TrackId, qlonglong Position)
    {
        // A stale TrackId or a position outside the track leaves the player where it is and sends
        // no Seeked; refresh still runs.
        if (const auto moved = m_player.setPosition(TrackId.path(), Position))
            emit Seeked(*moved);
        m_service->refresh();
    }
    // Only queued here: the file is added from the window's event loop after the reply, and
    // what cannot be added is told in its message window, never in a dialog of this call.
    void OpenUri(const QString &Uri)
    {
        const HandedIn handed = m_player.openUri(Uri);
        // The bus gives the call's context to the object the adaptor serves.
        if (!handed.firstRefused || !m_service->calledFromDBus())
            return;
        // A URI of 300 characters is named by its first 200 followed by "...".
        QString named = Uri.left(kNamedUriChars);
        if (named.size() < Uri.size())
            named += QStringLiteral("...");
        m_service->sendErrorReply(
            QDBusError::InvalidArgs,
            QStringLiteral("%1: %2").arg(refusalBusText(handed.firstRefused->why), named));
    }

signals:
    void Seeked(qlonglong Position);

private:
    // Every plain command is followed by refresh, so the bus learns of its effect in the same
    // call.
    template <typename Request> void run(Request &&request)
    {
        request();
        m_service->refresh();
    }

    MprisService *m_service;
    MprisPlayer &m_player;

    friend class MprisService;
};

MprisService::MprisService(PlaybackControlPort &window, QDBusConnection bus, QObject *parent)
    : QObject(parent), m_window(window), m_bus(std::move(bus)), m_player(window)
{
    // Both adaptors are children of this object and go with it; the player adaptor is kept to read
    // properties by name and to emit Seeked.
    new MprisRootAdaptor(this, window);
    m_playerAdaptor = new MprisPlayerAdaptor(this);
}

MprisService::~MprisService()
{
    // The name is set only after the object was registered too, so both are taken down together.
    if (!m_serviceName.isEmpty()) {
        m_bus.unregisterObject(kObjectPath);
        m_bus.unregisterService(m_serviceName);
    }
}

bool MprisService::registerOnBus()
{
    // The object is exported before any name is asked for; when no name is taken it is
    // unregistered again, so a failure leaves nothing on the bus.
    if (!m_bus.isConnected() || !m_bus.registerObject(kObjectPath, this))
        return false;
    QDBusConnectionInterface *bus = m_bus.interface();
    // The first window takes the plain name; the others one of their own, as MPRIS asks.
    const QString instance =
        kServiceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    for (const QString &name : {kServiceName, instance}) {
        // DontQueueService makes a held name fail at once instead of waiting, so the loop moves on
        // to the instance name.
        const auto reply = bus->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_serviceName = name;
            return true;
        }
    }
    m_bus.unregisterObject(kObjectPath);
    return false;
}

void MprisService::announceSeek(qint64 positionMs)
{
    // The window counts milliseconds and MPRIS microseconds: 90000 becomes 90000000.
    if (m_playerAdaptor && !m_serviceName.isEmpty())
        emit m_playerAdaptor->Seeked(positionMs * 1000);
}

void MprisService::refresh()
{
    // Called even before a name is held, so the player's last snapshot stays current and no old
    // change is reported after registration.
    const QStringList changed = m_player.refresh();
    if (changed.isEmpty() || m_serviceName.isEmpty())
        return;
    QVariantMap values;
    for (const QString &name : changed)
        values.insert(name, m_playerAdaptor->property(name.toLatin1().constData()));
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // PropertiesChanged takes the interface, the changed values and a list of invalidated names,
    // sent empty since every value goes with it.
    signal << kPlayerInterface << values << QStringList();
    m_bus.send(signal);
}

#include "mpris_service.moc"
