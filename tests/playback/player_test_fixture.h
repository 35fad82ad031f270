#pragma once
// The fake engine and the fixture the tests of the player share.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <QUrl>
#include "platform/platform_error.h"
#include "playback/player.h"
#include "support/qt_print.h"
#include "support/wait.h"

namespace player_test {

using namespace std::chrono_literals;

class FakeMediaEngine : public MediaEnginePort {
public:
    void setListener(MediaEngineListener *l) override { listener = l; }
    void prepare() override { ++prepares; }
    bool open(const MediaAddress &item, SoundRoute route, bool, qint64 startAtMs) override
    {
        opened << item.text;
        routes.push_back(route);
        startsAt.push_back(startAtMs);
        return true;
    }
    bool play() override { return true; }
    void stop() override { ++stops; }
    void holdPicture(bool hold) override { holding = hold; }
    void setPaused(bool on) override { paused = on; }
    bool canPause() const override { return pausable; }
    qint64 timeMs() const override { return time; }
    qint64 lengthMs() const override { return length; }
    bool isSeekable() const override { return seekable; }
    void setTimeMs(qint64 t) override
    {
        seeks.push_back(t);
        time = t;
    }
    void setPosition(double p) override { share = p; }
    void setVolume(int v, bool m) override
    {
        volume = v;
        muted = m;
        ++volumeCalls;
    }
    void setScale(double s) override { scale = s; }
    QSize videoSize() const override { return picture; }
    SoundServer soundServer() override { return server; }
    void askSoundServer() override { ++asks; }
    bool hasSoundCard() const override { return card; }
    OutputSwitch setSoundOutput(SoundOutput o) override
    {
        outputs.push_back(o);
        if (holdOutputs && o != SoundOutput::None)
            return OutputSwitch::Pending;
        return o == SoundOutput::None || outputOpens ? OutputSwitch::Done : OutputSwitch::Failed;
    }
    // Answers the switch asked for last, as the engine does once it has ended.
    void outputSwitched(bool opened) { listener->onSoundOutput(opened); }
    void setListLimit(int) override {}
    void readListed(quint64 tag) override
    {
        ++listReads;
        if (holdLists)
            listAsks.push_back(tag);
        else
            listener->onListed(tag, listed);
    }
    EngineEvidence evidence() const override { return proof; }
    bool streamReady() const override { return ready; }
    bool streamConnected() const override { return connected; }
    std::chrono::milliseconds streamPending() const override { return 0ms; }
    void discardStream() override {}
    void reconnectStream() override { ++reconnects; }

    // The item opened last starts playing with one stream found in it.
    void starts(bool video = false)
    {
        listener->onStreamFound(video);
        listener->onPlaying();
    }

    MediaEngineListener *listener = nullptr;
    bool holding = false; // the picture on the screen is kept for the next item
    int prepares = 0;
    QStringList opened;
    std::vector<SoundRoute> routes;
    std::vector<qint64> startsAt;
    bool ready = false;
    int stops = 0;
    bool paused = false;
    bool pausable = true;
    qint64 time = 0;
    qint64 length = 0;
    bool seekable = true;
    std::vector<qint64> seeks;
    double share = -1;
    int volume = -1;
    bool muted = false;
    int volumeCalls = 0;
    double scale = -1;
    QSize picture;
    SoundServer server = SoundServer::Answers;
    int asks = 0;
    int reconnects = 0;
    bool card = false;
    bool outputOpens = true;
    // Switches are answered at once, or with holdOutputs, by the test (outputSwitched); one to
    // none is always at once, as for the fresh player that takes over from a stuck switch.
    bool holdOutputs = false;
    std::vector<SoundOutput> outputs;
    bool connected = false;
    ItemEnd listed;
    // Lists are read at once, or with holdLists, answered by the test: the tag of each ask.
    bool holdLists = false;
    std::vector<quint64> listAsks;
    int listReads = 0;
    EngineEvidence proof;
};

// A file of a few bytes, which the fake engine plays as the test says.
inline QString mediaFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("media bytes");
    return path;
}

class PlayerRules : public testing::Test {
protected:
    QString file(const QString &name) { return mediaFile(dir, name); }
    // A file that started playing.
    QString playing(const QString &name = QStringLiteral("a.mpg"))
    {
        const QString path = file(name);
        player.setFileName(path);
        engine.starts();
        return path;
    }

    QTemporaryDir dir;
    FakeMediaEngine engine;
    Player player{engine, Player::Options{}};
};

} // namespace player_test
