#include "desktop/dbus/application_service.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include "desktop/playback_control_port.h"
#include "platform/local_path.h"

const QString ApplicationService::kServiceName = QStringLiteral("org.korvel.Korvel");
const QString ApplicationService::kObjectPath = QStringLiteral("/org/korvel/Korvel");

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.Application");
// The running window replies at once (the files are added after the reply), so an answer
// that takes longer means it hangs: this start then opens a window of its own.
constexpr int kHandOverTimeoutMs = 10000;
} // namespace

/// Relays org.freedesktop.Application to the service's slots.
class FreedesktopApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit FreedesktopApplicationAdaptor(ApplicationService *service)
        : QDBusAbstractAdaptor(service), m_service(service)
    {}

public slots:
    void Activate(const QVariantMap &platform_data) { m_service->Activate(platform_data); }
    void Open(const QStringList &uris, const QVariantMap &platform_data)
    {
        m_service->Open(uris, platform_data);
    }
    void ActivateAction(const QString &action_name, const QVariantList &parameter,
                        const QVariantMap &platform_data)
    {
        m_service->ActivateAction(action_name, parameter, platform_data);
    }

private:
    ApplicationService *m_service;
};

ApplicationService::ApplicationService(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
    new FreedesktopApplicationAdaptor(this);
}

ApplicationService::~ApplicationService()
{
    if (m_exported) {
        m_bus.unregisterObject(kObjectPath);
        m_bus.unregisterService(kServiceName);
    }
}

bool ApplicationService::exportObject()
{
    // Before the name is asked for: a start that finds the name must find the object too.
    if (!m_exported && m_bus.isConnected())
        m_exported = m_bus.registerObject(kObjectPath, this);
    return m_exported;
}

bool ApplicationService::anotherWindowServes()
{
    if (!exportObject())
        return false;
    // Taking the name and finding it held are one step on the bus: of two starts at the same
    // moment, one opens the window and the other hands its files to it.
    const auto taken =
        m_bus.interface()->registerService(kServiceName, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    return taken.isValid() && taken.value() != QDBusConnectionInterface::ServiceRegistered;
}

bool ApplicationService::handOver(const QStringList &paths)
{
    if (!m_bus.isConnected())
        return false;
    QStringList uris;
    // What is not a local path goes as it was given: the window refuses it with its reason.
    for (const QString &path : paths)
        uris << (path.startsWith(QLatin1Char('/')) ? fileUri(path) : path);
    QVariantMap platformData;
    // Lets the window that takes the files come to the front where the desktop allows it.
    for (const char *variable : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            platformData.insert(QString::fromLatin1(variable).toLower().replace(u'_', u'-'),
                                QString::fromUtf8(value));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kServiceName, kObjectPath, kInterface,
                                                       QStringLiteral("Open"));
    call << uris << platformData;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kHandOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool ApplicationService::serve(PlaybackControlPort &window)
{
    m_window = &window;
    if (!exportObject())
        return false;
    if (holdsName())
        return true;
    const auto reply =
        m_bus.interface()->registerService(kServiceName, QDBusConnectionInterface::QueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid();
}

bool ApplicationService::holdsName() const
{
    if (!m_bus.isConnected())
        return false;
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(kServiceName);
    return owner.isValid() && owner.value() == m_bus.baseService();
}

void ApplicationService::Activate(const QVariantMap &)
{
    if (m_window)
        m_window->raiseWindow();
}

void ApplicationService::Open(const QStringList &uris, const QVariantMap &)
{
    if (!m_window)
        return;
    // Only queued: the start that sent the files waits for the reply, and what the window
    // cannot add is told in its message window, never in a dialog of this call.
    m_window->raiseWindow();
    m_window->openFromOutside(uris);
}

void ApplicationService::ActivateAction(const QString &, const QVariantList &, const QVariantMap &)
{
    // Korvel offers no actions of its own.
    Activate({});
}

#include "application_service.moc"
