#pragma once

#include <optional>
#include <ostream>

#include <QStringList>

#include "desktop/playback_control_port.h"
#include "support/qt_print.h"

/// The window as the media controls see it: records every request in order and holds the
/// state a test gives it.
class FakePlaybackControl : public PlaybackControlPort {
public:
    QStringList calls; // "play", "stop", "next", "previous", "pause", "playPause",
                       // "seek:<ms>", "volume:<0..100>", "open:<items>", "raise",
                       // "quit"
    /// What the window refuses of every item handed in from outside; nothing: takes all.
    std::optional<Refusal> refuse;
    Status state = Status::Stopped;
    QString file;
    int entry = 0;
    int entries = 0;
    qint64 position = 0;
    qint64 length = 0;
    MediaTags tagged;
    bool seekable = false;
    int level = 100;

    void play() override { calls << QStringLiteral("play"); }
    void stop() override { calls << QStringLiteral("stop"); }
    void next() override { calls << QStringLiteral("next"); }
    void previous() override { calls << QStringLiteral("previous"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void playPause() override { calls << QStringLiteral("playPause"); }
    Status status() const override { return state; }
    QString currentFile() const override { return file; }
    int currentEntry() const override { return entry; }
    int entryCount() const override { return entries; }
    qint64 positionMs() const override { return position; }
    qint64 lengthMs() const override { return length; }
    MediaTags tags() const override { return tagged; }
    bool canSeek() const override { return seekable; }
    void setPositionMs(qint64 ms) override
    {
        calls << QStringLiteral("seek:%1").arg(ms);
        position = ms;
    }
    int volume() const override { return level; }
    void setVolume(int v) override
    {
        calls << QStringLiteral("volume:%1").arg(v);
        level = v;
    }
    HandedIn openFromOutside(const QStringList &items) override
    {
        calls << QStringLiteral("open:") + items.join(QLatin1Char('|'));
        HandedIn handed;
        if (!refuse) {
            handed.queued = static_cast<int>(items.size());
        } else if (!items.isEmpty()) {
            handed.refused = items.size();
            handed.firstRefused = RefusedItem{items.first(), *refuse};
        }
        return handed;
    }
    void raiseWindow() override { calls << QStringLiteral("raise"); }
    void quit() override { calls << QStringLiteral("quit"); }

    /// A file loaded and playing: entry `slot` of `count`, `lengthMs` long.
    void playing(const QString &path, int slot, int count, qint64 lengthMs)
    {
        state = Status::Playing;
        file = path;
        entry = slot;
        entries = count;
        length = lengthMs;
        seekable = true;
    }
};
