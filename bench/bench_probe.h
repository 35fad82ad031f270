#pragma once

#include <cstdio>
#include <time.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

/// With KORVEL_BENCH set, reports on stdout the
/// monotonic clock (ns) when the window's first paint has been flushed ("painted") and
/// when the event loop first runs out of work after it ("idle"). KORVEL_BENCH=quit then
/// ends the program; any other value keeps it running. Without the variable it does
/// nothing at all.
class BenchProbe : public QObject {
public:
    static void watch(QWidget *window)
    {
        const QByteArray mode = qgetenv("KORVEL_BENCH");
        if (mode.isEmpty())
            return;
        window->installEventFilter(new BenchProbe(window, mode == "quit"));
    }

    static qint64 monotonicNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // The backing store is flushed to the X server right after the paint events of
            // this pass; a queued call runs once that is done.
            QTimer::singleShot(0, this, [this] { painted(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    BenchProbe(QObject *parent, bool quit) : QObject(parent), m_quit(quit) {}

    void painted()
    {
        std::printf("painted %lld\n", static_cast<long long>(monotonicNs()));
        std::fflush(stdout);
        if (m_quit) {
            QCoreApplication::exit(0);
            return;
        }
        auto *dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this, dispatcher] {
            disconnect(dispatcher, nullptr, this, nullptr);
            std::printf("idle %lld\n", static_cast<long long>(monotonicNs()));
            std::fflush(stdout);
        });
    }

    bool m_quit = false;
    bool m_painted = false;
};
