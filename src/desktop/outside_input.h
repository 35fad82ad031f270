#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include "desktop/outside_items.h"

class AddPathsCommand;

/// The one message window for what outside callers could not add. It never blocks: it is
/// shown beside the main window, and its text is replaced while it stays open.
class OutsideNoticePort {
public:
    virtual ~OutsideNoticePort() = default;

    /// True while the window is open (the user has not closed it since it was last shown).
    virtual bool isNoticeShown() const = 0;
    /// Shows the window with text, or puts text in place of what it shows; returns at once.
    virtual void showNotice(const QString &text) = 0;
};

/// What reaches the window from outside (the desktop's media controls, another start, a drop,
/// the command line) waits here and is added from the event loop, a slice at a time, so that
/// no caller runs the add or a dialog from inside its call and the window keeps answering.
/// Every item is judged by outsideItem; what is refused is counted in the one message window.
/// UI thread only.
class OutsideInput : public QObject {
    Q_OBJECT
public:
    /// Paths waiting at most; more are refused as TooMany (the playlist holds no more).
    static constexpr int kMaxPending = 10000;
    /// Paths added per turn of the event loop: a few milliseconds of work.
    static constexpr int kSliceSize = 200;
    /// The refused items the message names; the rest are counted.
    static constexpr int kNamedRefusals = 5;

    /// Runs one slice of work behind the window's event boundary.
    using EventRunner = std::function<void(const std::function<void()> &work)>;

    OutsideInput(AddPathsCommand &adder, OutsideNoticePort &notice, EventRunner asEvent = {},
                 QObject *parent = nullptr);

    /// Judges the items and queues the paths taken; returns at once. With play, the first
    /// new entry these items give plays once it is added (of several such calls added in one
    /// slice, the last one's). What is refused is told in the message window.
    HandedIn submit(const QStringList &given, bool play);

    /// Adds the next slice of waiting paths now (the event loop does this by itself).
    void addSlice();
    /// The paths waiting.
    int pending() const { return static_cast<int>(m_queue.size()); }
    /// What the message window says, or would say.
    QString noticeText() const { return refusedText(m_refusedCount, m_lastRefused); }

private:
    struct Pending {
        QString path;
        quint64 call;
        bool play;
    };

    void refuse(const QList<RefusedItem> &items, qint64 count);
    void runSlice();

    AddPathsCommand &m_adder;
    OutsideNoticePort &m_notice;
    EventRunner m_asEvent;
    std::deque<Pending> m_queue;
    quint64 m_calls = 0;
    // The last call whose first new entry was played: its later slices play nothing.
    std::optional<quint64> m_played;
    qint64 m_refusedCount = 0;
    QList<RefusedItem> m_lastRefused;
    QTimer m_timer;
};
