#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/platform_error.h"
#include "playback/media_player_port.h"
#include "playlist/list_box_port.h"
#include "playlist/module1.h"

/// List1 without a display: keeps the row texts as the real view would show them.
class FakeListBox : public ListBoxPort {
public:
    const Module1 *module1 = nullptr;
    QStringList rows;
    int selected = -1;
    int resets = 0;

    void resetRows(int rowCount) override
    {
        ++resets;
        rows.clear();
        for (int r = 0; r < rowCount; ++r)
            rows << (module1 ? module1->rowText(r) : QString());
        selected = -1;
    }
    int selectedRow() const override { return selected; }
    void selectRow(int row) override { selected = row; }
    /// Rows shown afresh without a rebuild (a mark changed), in order.
    QList<int> updated;
    void updateRow(int row) override { updated << row; }
    /// The row last scrolled to the top; -1 when none.
    int shownAtTop = -1;
    void showRow(int row) override { shownAtTop = row; }
};

/// MediaPlayer1 without an engine: records every request in order.
class FakeMediaPlayer : public MediaPlayerPort {
public:
    QStringList calls; // "set:<path>", "play", "stop", "close", "size:<n>"
    int size = 0;
    int warmUps = 0; // not in calls: asked ahead of any play, by the playlist's first entry
    bool failSetFile = false;
    bool failPlay = false;
    bool failSize = false;

    void setFileName(const QString &path) override
    {
        if (failSetFile)
            throw PlatformError(QStringLiteral("set refused"));
        calls << QStringLiteral("set:") + path;
    }
    void play() override
    {
        if (failPlay)
            throw PlatformError(QStringLiteral("play refused"));
        calls << QStringLiteral("play");
    }
    void stop() override { calls << QStringLiteral("stop"); }
    void close() override { calls << QStringLiteral("close"); }
    void warmUp() override { ++warmUps; }
    void setDisplaySize(DisplaySize asked) override
    {
        const int newSize = static_cast<int>(asked);
        if (failSize || newSize < 0 || newSize > 3)
            throw PlatformError(QStringLiteral("size refused"));
        calls << QStringLiteral("size:%1").arg(newSize);
        size = newSize;
    }
    DisplaySize displaySize() const override
    {
        if (failSize)
            throw PlatformError(QStringLiteral("size unreadable"));
        return static_cast<DisplaySize>(size);
    }
};

/// A playlist over the two fakes.
struct PlaylistFixture {
    FakeListBox list;
    FakeMediaPlayer player;
    Module1 module1{list, player};

    PlaylistFixture() { list.module1 = &module1; }

    void add(const QStringList &paths)
    {
        for (const QString &p : paths)
            module1.ListAddFile(p);
    }
};
