// A second program on the session bus, as a hostile or careless media widget would be: sends
// MPRIS OpenUri calls for missing files as fast as it can, without waiting for the answers,
// then collects every answer and prints how many were errors of which name.
//
//   open_uri_burst SERVICE FOLDER COUNT
//   -> "replies=N errors=E invalid-args=I"
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    const QString service = args.at(1);
    const QString folder = args.at(2);
    const int count = args.at(3).toInt();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 3;
    std::vector<QDBusPendingCall> calls;
    calls.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("OpenUri"));
        call << QStringLiteral("file://%1/gone%2.mp3").arg(folder).arg(i);
        calls.push_back(bus.asyncCall(call, 120000));
    }
    int replies = 0, errors = 0, invalidArgs = 0;
    for (QDBusPendingCall &call : calls) {
        call.waitForFinished();
        ++replies;
        if (call.isError()) {
            ++errors;
            if (call.error().type() == QDBusError::InvalidArgs)
                ++invalidArgs;
        }
    }
    std::printf("replies=%d errors=%d invalid-args=%d\n", replies, errors, invalidArgs);
    return 0;
}
