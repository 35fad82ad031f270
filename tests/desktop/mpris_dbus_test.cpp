/*
 * Runs MprisService on the real session bus over a FakePlaybackControl window and talks to it
 * through a second, named connection, as a desktop media widget would. Each test sets the window's
 * state, then calls service.refresh() or a D-Bus method. It then checks what the window recorded
 * in calls and what came back over the bus: Get replies, method replies and errors, and the
 * PropertiesChanged and Seeked signals that SignalLog gathers. Signals arrive asynchronously, so
 * tests call settle() before reading the log. A session bus must be running, as under
 * dbus-run-session.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

#include "desktop/dbus/mpris_service.h"
#include "desktop_fakes.h"

namespace {

// Interface names as MPRIS and the freedesktop Properties interface spell them; kPlayer is also
// the interface that carries Seeked.
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

/// Collects the signals the service sends, as a desktop's media widget receives them.
class SignalLog : public QObject {
    Q_OBJECT
public:
    // One PropertiesChanged signal: the interface it names and the changed properties with their
    // new values; the invalidated list is dropped.
    struct Changed {
        QString interface;
        QVariantMap values;
    };
    // Both logs keep arrival order, so tests index them as the first, second or last signal
    // received.
    std::vector<Changed> changed;
    std::vector<qlonglong> seeked;

public slots:
    // Its parameters must match the signal's sa{sv}as, since QDBusConnection::connect takes the
    // signature from the slot given through SLOT.
    void onChanged(const QString &interface, const QVariantMap &values, const QStringList &)
    {
        changed.push_back({interface, values});
    }
    void onSeeked(qlonglong position) { seeked.push_back(position); }
};

// Turns marshalled values into ordinary ones so toMap() and comparisons with QVariants work;
// anything that is not a QDBusArgument is returned unchanged.
QVariant plain(const QVariant &value)
{
    // A{sv} arrives as a D-Bus argument still to be read.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value;
}

/// The service on the private session bus over a fake window, and a client of its own
/// connection, as a media widget would be.
class MprisOnTheBus : public testing::Test {
protected:
    void SetUp() override
    {
        // Fails at once when there is no session bus, rather than letting every call wait out its
        // timeout.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs under dbus-run-session";
        // registerOnBus claims a name; the signal matches below use serviceName(), so they follow
        // whichever name the service got.
        ASSERT_TRUE(service.registerOnBus());
        ASSERT_TRUE(client.isConnected());
        // Subscribes the log to both signals the service sends from its object path:
        // PropertiesChanged on the Properties interface and Seeked on the Player interface.
        for (const auto &[name, slot] :
             {std::pair{"PropertiesChanged", SLOT(onChanged(QString, QVariantMap, QStringList))},
              std::pair{"Seeked", SLOT(onSeeked(qlonglong))}}) {
            const QString interface = QString::fromLatin1(name) == "Seeked" ? kPlayer : kProperties;
            ASSERT_TRUE(client.connect(service.serviceName(), MprisService::kObjectPath, interface,
                                       QString::fromLatin1(name), &log, slot));
        }
    }
    // Dropping the named connection makes the next fixture's connectToBus("client") open a fresh
    // one instead of reusing this one with its matches still attached.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("client")); }

    // Sends one method call to MprisService::kServiceName, which the first test checks is the name
    // the service holds, and returns the reply or error message unchanged, waiting at most 5000
    // ms.
    QDBusMessage call(const QString &interface, const QString &method,
                      const QVariantList &args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            MprisService::kServiceName, MprisService::kObjectPath, interface, method);
        message.setArguments(args);
        // Blocking with events: the service answers from this very thread.
        return client.call(message, QDBus::BlockWithGui, 5000);
    }
    // Reads one property through Properties.Get, whose single reply argument is the value wrapped
    // in a QDBusVariant.
    QVariant get(const QString &interface, const QString &name)
    {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
        // An error reply, such as for an unknown property, gives an invalid QVariant, so the
        // comparison that uses it fails.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QVariant();
        return plain(reply.arguments().value(0).value<QDBusVariant>().variant());
    }
    /// Lets the signals sent so far arrive.
    void settle() { QTest::qWait(100); }

    // service is given the window, so window is declared first and therefore outlives the service.
    FakePlaybackControl window;
    MprisService service{window, QDBusConnection::sessionBus()};
    // A connection of its own, so calls and signals travel over the bus as they would from another
    // process.
    QDBusConnection client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    SignalLog log;
};

TEST_F(MprisOnTheBus, RootInterfaceNamesKorvelAndRaisesAndQuitsTheWindow)
{
    // The first service in the session gets the plain well-known name, which call() relies on.
    EXPECT_EQ(service.serviceName(), MprisService::kServiceName);
    EXPECT_EQ(get(kRoot, "Identity"), QStringLiteral("Korvel"));
    EXPECT_EQ(get(kRoot, "DesktopEntry"), QStringLiteral("org.korvel.Korvel"));
    EXPECT_EQ(get(kRoot, "CanRaise"), true);
    EXPECT_EQ(get(kRoot, "CanQuit"), true);
    EXPECT_EQ(get(kRoot, "HasTrackList"), false);
    EXPECT_EQ(get(kRoot, "SupportedUriSchemes"), QStringList{"file"});
    const QStringList types = get(kRoot, "SupportedMimeTypes").toStringList();
    // Only samples the MIME types; the list may hold more than these.
    for (const char *type : {"video/mpeg", "audio/mpeg", "video/quicktime", "audio/midi"})
        EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;

    // Raise is done before the reply returns, so calls can be checked straight away.
    EXPECT_EQ(call(kRoot, "Raise").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(window.calls, QStringList{"raise"});
    // Quit closes the window after the reply has gone back.
    EXPECT_EQ(call(kRoot, "Quit").type(), QDBusMessage::ReplyMessage);
    // QTRY_COMPARE keeps processing events until the deferred quit is recorded or it times out.
    QTRY_COMPARE(window.calls, (QStringList{"raise", "quit"}));
}

// With the fixture's service holding kServiceName, a second service on its own connection takes a
// name ending in the process id and gives it back when destroyed.
TEST_F(MprisOnTheBus, ASecondWindowTakesAnInstanceName)
{
    FakePlaybackControl otherWindow;
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
    {
        // The inner scope ends second before the check below that its name is gone.
        MprisService second(otherWindow, other);
        ASSERT_TRUE(second.registerOnBus());
        EXPECT_EQ(second.serviceName(), QStringLiteral("org.mpris.MediaPlayer2.korvel.instance%1")
                                            .arg(QCoreApplication::applicationPid()));
        EXPECT_TRUE(client.interface()->isServiceRegistered(second.serviceName()));
    }
    // A window that goes gives its name back.
    QTRY_VERIFY(!client.interface()->isServiceRegistered(
        QStringLiteral("org.mpris.MediaPlayer2.korvel.instance%1")
            .arg(QCoreApplication::applicationPid())));
    // Drops the extra connection so a later connectToBus("other") starts fresh.
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}

// One Player method, the status the window reports when it is called, and the operations the
// window should then have recorded.
struct MethodCase {
    const char *method;
    PlaybackControlPort::Status status;
    QStringList calls;
};

class MprisMethods : public MprisOnTheBus, public testing::WithParamInterface<MethodCase> {};

TEST_P(MprisMethods, EachReachesItsOperationInTheWindow)
{
    const MethodCase &c = GetParam();
    // A track is loaded so every method has something to act on; only the status varies.
    window.playing(QStringLiteral("/m/a.mp3"), 1, 3, 5000);
    window.state = c.status;
    const QDBusMessage reply = call(kPlayer, QString::fromLatin1(c.method));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(window.calls, c.calls);
}

using S = PlaybackControlPort::Status;
// Pause on a stopped player records nothing, while PlayPause is passed on whatever the status.
INSTANTIATE_TEST_SUITE_P(Methods, MprisMethods,
                         testing::Values(MethodCase{"Next", S::Playing, {"next"}},
                                         MethodCase{"Previous", S::Playing, {"previous"}},
                                         MethodCase{"Play", S::Stopped, {"play"}},
                                         MethodCase{"Stop", S::Playing, {"stop"}},
                                         MethodCase{"Pause", S::Playing, {"pause"}},
                                         MethodCase{"Pause", S::Stopped, {}},
                                         MethodCase{"PlayPause", S::Playing, {"playPause"}},
                                         MethodCase{"PlayPause", S::Stopped, {"playPause"}}));

TEST_F(MprisOnTheBus, PropertiesFollowTheCurrentEntryAndChangesAreSignalled)
{
    // With nothing loaded the player is Stopped and has nothing to play, yet stays controllable at
    // rate 1.0.
    EXPECT_EQ(get(kPlayer, "PlaybackStatus"), QStringLiteral("Stopped"));
    EXPECT_EQ(get(kPlayer, "CanControl"), true);
    EXPECT_EQ(get(kPlayer, "CanPlay"), false);
    EXPECT_EQ(get(kPlayer, "Rate"), 1.0);

    // Entry 2 of 3, 4000 ms long, at 1500 ms.
    window.playing(QStringLiteral("/m/旅/b c.mp3"), 2, 3, 4000);
    window.position = 1500;
    service.refresh();
    settle();
    // Exactly one signal: refresh bundles every changed property into a single PropertiesChanged.
    ASSERT_EQ(log.changed.size(), 1u);
    EXPECT_EQ(log.changed[0].interface, kPlayer);
    const QVariantMap &values = log.changed[0].values;
    // QVariantMap keeps its keys sorted, hence the alphabetical list; the position is not among
    // them.
    EXPECT_EQ(QStringList(values.keys()),
              (QStringList{"CanGoNext", "CanGoPrevious", "CanPause", "CanPlay", "CanSeek",
                           "Metadata", "PlaybackStatus"}));
    EXPECT_EQ(values.value("PlaybackStatus"), QStringLiteral("Playing"));
    const QVariantMap metadata = plain(values.value("Metadata")).toMap();
    // The track id comes from the entry number: entry 2 gives /org/korvel/Korvel/Track/2.
    EXPECT_EQ(metadata.value("mpris:trackid").value<QDBusObjectPath>().path(),
              QStringLiteral("/org/korvel/Korvel/Track/2"));
    EXPECT_EQ(metadata.value("xesam:title"), QStringLiteral("b c.mp3"));
    // The path becomes a file URL with non-ASCII characters percent-encoded as UTF-8 and the space
    // as %20.
    EXPECT_EQ(metadata.value("xesam:url"), QStringLiteral("file:///m/%E6%97%85/b%20c.mp3"));
    // mpris:length must be a 64-bit integer in microseconds: 4000 ms gives 4000000, and Position
    // 1500 ms gives 1500000.
    EXPECT_EQ(metadata.value("mpris:length").metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 4000000);
    EXPECT_EQ(get(kPlayer, "Position").toLongLong(), 1500000);

    // Nothing changed: nothing is sent.
    service.refresh();
    // A method that changes the state tells it without waiting for the window.
    window.state = S::Paused;
    call(kPlayer, "Pause");
    settle();
    // Two signals in all: the second refresh sent nothing, and Pause sent one holding only the
    // status.
    ASSERT_EQ(log.changed.size(), 2u);
    EXPECT_EQ(log.changed[1].values, (QVariantMap{{"PlaybackStatus", QStringLiteral("Paused")}}));

    // Unloaded: no track, and the metadata says only that.
    window.file.clear();
    window.state = S::Stopped;
    // Get reads the window directly without a refresh; an unloaded player's Metadata holds only
    // the no-track id.
    const QVariantMap none = get(kPlayer, "Metadata").toMap();
    EXPECT_EQ(QStringList(none.keys()), QStringList{"mpris:trackid"});
    EXPECT_EQ(none.value("mpris:trackid").value<QDBusObjectPath>().path(), MprisPlayer::kNoTrack);
}

// Tags and the embedded cover reach the metadata, the cover written out to a file whose URL is
// mpris:artUrl.
TEST_F(MprisOnTheBus, MetadataCarriesTheTagsWithTheirMprisTypes)
{
    window.playing(QStringLiteral("/m/01.mp3"), 1, 1, 4000);
    // Title, artist, album, the cover's bytes and its MIME type.
    window.tagged = {QStringLiteral("東京タワー"), QStringLiteral("山田 花子"),
                     QStringLiteral("夜景"), QByteArray("\xff\xd8\xff\xe0 picture"),
                     QStringLiteral("image/jpeg")};
    service.refresh();
    settle();
    ASSERT_FALSE(log.changed.empty());
    const QVariantMap told = plain(log.changed.back().values.value("Metadata")).toMap();
    // What was signalled and what Get returns must agree.
    EXPECT_EQ(told, get(kPlayer, "Metadata").toMap());
    EXPECT_EQ(told.value("xesam:title"), QStringLiteral("東京タワー"));
    // A list of strings, as MPRIS types the artists.
    EXPECT_EQ(told.value("xesam:artist").metaType(), QMetaType::fromType<QStringList>());
    EXPECT_EQ(told.value("xesam:artist").toStringList(), QStringList{"山田 花子"});
    EXPECT_EQ(told.value("xesam:album"), QStringLiteral("夜景"));
    // The art URL is a local file holding exactly the cover's bytes.
    const QUrl art(told.value("mpris:artUrl").toString());
    ASSERT_TRUE(art.isLocalFile());
    QFile cover(art.toLocalFile());
    ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
    EXPECT_EQ(cover.readAll(), window.tagged.cover);

    // A file without tags says no more than its name.
    window.tagged = {};
    // A refresh after the tags are gone removes the cover file as well as the keys.
    service.refresh();
    const QVariantMap plainFile = get(kPlayer, "Metadata").toMap();
    EXPECT_EQ(plainFile.value("xesam:title"), QStringLiteral("01.mp3"));
    for (const char *key : {"xesam:artist", "xesam:album", "mpris:artUrl"})
        EXPECT_FALSE(plainFile.contains(key)) << key;
    // cover still names the file written above, so this checks that it was deleted.
    EXPECT_FALSE(cover.exists());
}

// Seek takes an offset and SetPosition an absolute time, both in microseconds; the window moves in
// milliseconds, and Seeked reports the new position in microseconds.
TEST_F(MprisOnTheBus, SeekAndSetPositionMoveThePlayerAndSendSeeked)
{
    window.playing(QStringLiteral("/m/a.mp3"), 1, 2, 10000);
    window.position = 2000;
    // From 2000 ms, an offset of 3000000 µs gives 5000 ms: seek:5000 and Seeked 5000000.
    call(kPlayer, "Seek", {qlonglong(3000000)});
    // SetPosition acts only with the current track's id, here entry 1: 9000000 µs becomes
    // seek:9000.
    call(kPlayer, "SetPosition",
         {QVariant::fromValue(QDBusObjectPath("/org/korvel/Korvel/Track/1")), qlonglong(9000000)});
    // Another track's id moves nothing.
    call(kPlayer, "SetPosition",
         {QVariant::fromValue(QDBusObjectPath("/org/korvel/Korvel/Track/2")), qlonglong(1000000)});
    settle();
    EXPECT_EQ(window.calls, (QStringList{"seek:5000", "seek:9000"}));
    EXPECT_EQ(log.seeked, (std::vector<qlonglong>{5000000, 9000000}));
    // Past the end is the next entry, and no seek.
    call(kPlayer, "Seek", {qlonglong(5000000)});
    settle();
    EXPECT_EQ(window.calls.last(), QStringLiteral("next"));
    EXPECT_EQ(log.seeked.size(), 2u);
    // A move made in the window itself (the player's slider) is told as well.
    service.announceSeek(4200);
    settle();
    EXPECT_EQ(log.seeked.back(), 4200000);
}

TEST_F(MprisOnTheBus, VolumeIsThePlayersAndItsChangesAreSignalled)
{
    // The window's 0..100 level reads as 0.0..1.0: 70 gives 0.7.
    window.level = 70;
    EXPECT_DOUBLE_EQ(get(kPlayer, "Volume").toDouble(), 0.7);

    // Written by a desktop's media widget: the player's volume, and told to every client.
    const QDBusMessage reply =
        call(kProperties, QStringLiteral("Set"),
             {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.25))});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    EXPECT_EQ(window.calls, QStringList{"volume:25"});
    EXPECT_DOUBLE_EQ(get(kPlayer, "Volume").toDouble(), 0.25);
    settle();
    ASSERT_EQ(log.changed.size(), 1u);
    EXPECT_EQ(log.changed[0].values.keys(), QStringList{"Volume"});
    EXPECT_DOUBLE_EQ(log.changed[0].values.value("Volume").toDouble(), 0.25);

    // Changed in the window itself.
    window.level = 100;
    // A level changed in the window is noticed only by refresh, which then signals it: 100 reads
    // as 1.0.
    service.refresh();
    settle();
    ASSERT_EQ(log.changed.size(), 2u);
    EXPECT_DOUBLE_EQ(log.changed[1].values.value("Volume").toDouble(), 1.0);
}

// The window only queues what it takes (it is added after the reply); what it refuses is
// answered with an error that says why.
TEST_F(MprisOnTheBus, OpenUriHandsTheAddressOverAndAnswersARefusalWithAnError)
{
    // An accepted file URL is passed on unchanged, percent-encoding and all.
    EXPECT_EQ(call(kPlayer, "OpenUri", {QStringLiteral("file:///m/a%20b.mp3")}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(window.calls, QStringList{"open:file:///m/a%20b.mp3"});

    // With the window refusing, the reply is InvalidArgs whose message is the refusal's bus text,
    // a colon and the address.
    window.refuse = Refusal::OtherScheme;
    const QDBusMessage refused = call(kPlayer, "OpenUri", {QStringLiteral("http://a.example/b")});
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(refused.errorMessage(),
              refusalBusText(Refusal::OtherScheme) + QStringLiteral(": http://a.example/b"));
}

} // namespace

#include "mpris_dbus_test.moc"
