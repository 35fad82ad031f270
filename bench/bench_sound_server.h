#pragma once

#include <cstdio>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

namespace bench {

/// A PulseAudio server of the benchmark's own in root, with one sink and no other client
/// than the program measured. A pipe sink writes what is heard to root/sink.pcm; a stream of
/// zeros keeps it running, because an idle pipe sink writes nothing and every silence in
/// the recording would be cut short.
class SoundServer {
public:
    enum class Sink { Pipe, Null };

    ~SoundServer() { stop(); }

    /// Starts the server (and, for a pipe sink, the stream of zeros with the given latency;
    /// 0 leaves it to pacat). Says why on standard error and returns false when it cannot.
    bool start(const QString &root, Sink sink, int rate = 44100, int keepAliveLatencyMs = 0)
    {
        m_root = root;
        QFile config(root + "/bench.pa");
        if (!config.open(QIODevice::WriteOnly))
            return false;
        if (sink == Sink::Pipe)
            config.write(QStringLiteral("load-module module-pipe-sink file=%1/sink.pcm "
                                        "sink_name=bench format=s16le rate=%2 channels=2 "
                                        "use_system_clock_for_timing=yes\n")
                             .arg(root)
                             .arg(rate)
                             .toUtf8());
        else
            config.write("load-module module-null-sink sink_name=bench\n");
        config.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 "
                                    "socket=%1/native\n"
                                    "set-default-sink bench\n")
                         .arg(root)
                         .toUtf8());
        config.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root);
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("pulseaudio"),
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                        "--log-level=error", "-F", config.fileName()});
        for (int i = 0; i < 100 && !QFile::exists(root + "/native"); ++i)
            QThread::msleep(20);
        if (!QFile::exists(root + "/native") ||
            (sink == Sink::Pipe && !QFile::exists(root + "/sink.pcm"))) {
            std::fprintf(stderr, "pulseaudio did not start (installed? see bench.sh)\n");
            return false;
        }
        if (sink == Sink::Null)
            return true;
        env.insert(QStringLiteral("PULSE_SERVER"), address());
        m_keepAlive.setProcessEnvironment(env);
        QStringList args{"-p", "--raw", "--format=s16le", QStringLiteral("--rate=%1").arg(rate),
                         "--channels=2"};
        if (keepAliveLatencyMs > 0)
            args << QStringLiteral("--latency-msec=%1").arg(keepAliveLatencyMs);
        m_keepAlive.start(QStringLiteral("pacat"), args << QStringLiteral("/dev/zero"));
        if (!m_keepAlive.waitForStarted(3000)) {
            std::fprintf(stderr,
                         "pacat did not start (pulseaudio-utils installed? see bench.sh)\n");
            return false;
        }
        return true;
    }

    /// What a client puts in PULSE_SERVER to reach this server.
    QString address() const { return QStringLiteral("unix:") + m_root + "/native"; }

    void stop()
    {
        if (m_keepAlive.state() != QProcess::NotRunning) {
            m_keepAlive.kill();
            m_keepAlive.waitForFinished(2000);
        }
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(2000);
        }
    }

private:
    QString m_root;
    QProcess m_server;
    QProcess m_keepAlive;
};

} // namespace bench
