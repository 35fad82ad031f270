#pragma once
// The fake engine and the fixture the tests of one entry share.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/platform_error.h"
#include "playback/entry_player.h"
#include "support/qt_print.h"
#include "support/wait.h"

namespace entry_test {

using namespace std::chrono_literals;

struct Opened {
    MediaAddress item;
    SoundRoute route;
    bool startNow;
    qint64 startAtMs;
};

class FakeEngine : public EntryEnginePort {
public:
    void prepare() override
    {
        if (failToStart)
            throw PlatformError(QStringLiteral("no engine"));
    }
    bool open(const MediaAddress &item, SoundRoute route, bool startNow, qint64 startAtMs) override
    {
        opened.push_back({item, route, startNow, startAtMs});
        log.push_back("open " + item.text.toStdString());
        if (startNow)
            log.push_back("play");
        return openWorks;
    }
    bool play() override
    {
        log.push_back("play");
        return true;
    }
    void stop() override { log.push_back("stop"); }
    // Kept apart from the log: which stop keeps the picture is told by holding.
    void holdPicture(bool hold) override { holding = hold; }
    void setPaused(bool pause) override { log.push_back(pause ? "pause" : "resume"); }
    bool openAhead(const MediaAddress &item) override
    {
        log.push_back("ahead " + item.text.toStdString());
        return aheadWorks;
    }
    bool takeUpAhead() override
    {
        log.push_back("take up");
        return takeUpWorks;
    }
    void dropAhead() override { log.push_back("drop ahead"); }
    void setListLimit(int limit) override { listLimit = limit; }
    bool streamReady() const override { return ready; }
    std::chrono::milliseconds streamPending() const override { return pending; }
    void discardStream() override
    {
        log.push_back("discard");
        pending = 0ms;
    }

    QStringList openedTexts() const
    {
        QStringList texts;
        for (const Opened &o : opened)
            texts << o.item.text;
        return texts;
    }

    bool failToStart = false;
    bool aheadWorks = true;
    bool takeUpWorks = true;
    bool openWorks = true;
    bool ready = false;
    std::chrono::milliseconds pending{0};
    int listLimit = 0;
    std::vector<Opened> opened;
    std::vector<std::string> log;
    bool holding = false; // the picture on the screen is kept for the next item
};

class EntryTest : public testing::Test {
protected:
    EntryTest()
    {
        ends = std::make_unique<QSignalSpy>(&entry, &EntryPlayer::endOfStream);
        starts = std::make_unique<QSignalSpy>(&entry, &EntryPlayer::started);
    }

    // A non-empty file in the test folder; its path.
    QString file(const QString &name)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return f.fileName();
    }
    QByteArray uri(const QString &path) { return "file://" + QFile::encodeName(path); }

    // The item opened last plays to its end, heard.
    void playsThrough(bool video = false)
    {
        entry.onPlaying();
        entry.onStreamFound(video);
        entry.onEnded({{}, 0, true});
    }
    // The item opened last plays a video, its picture in place (started over no picture, it
    // counts only once the engine tells that).
    void showsItsPicture()
    {
        entry.onPlaying();
        entry.onStreamFound(true);
        entry.onVideoOutputs(1);
        entry.onPictureInPlace();
    }
    // The item opened last is a playlist that lists these addresses.
    void lists(const QList<QByteArray> &addresses)
    {
        entry.onPlaying();
        entry.onEnded({addresses, static_cast<int>(addresses.size()), false});
    }
    int lastResult() const { return ends->isEmpty() ? -1 : ends->last().at(0).toInt(); }
    bool waitForEnd()
    {
        return waitUntil([this] { return ends->count() > 0; }, 2000);
    }

    QTemporaryDir dir;
    FakeEngine engine;
    EntryPlayer entry{engine, EntryPlayer::Limits{.maxItems = 50,
                                                  .maxDepth = 8,
                                                  .networkWait = 100ms,
                                                  .stallWait = 150ms,
                                                  .startAhead = 30ms}};
    std::unique_ptr<QSignalSpy> ends;
    std::unique_ptr<QSignalSpy> starts;
};

} // namespace entry_test
