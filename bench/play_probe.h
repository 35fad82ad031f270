#pragma once

#include <cstdio>
#include <time.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

/// With KORVEL_BENCH_PLAY set to one or more paths (separated by '|'), adds them to the
/// playlist through the add-file command and its file dialog, as a user does, then prints
/// "ready X Y W H" (the video area on the screen). A line "go" on stdin then double-clicks the
/// first row, printing "clicked NS" (the monotonic clock) just before. Without the variable
/// it does nothing at all.
class PlayProbe : public QObject {
public:
    static void watch(QWidget *window)
    {
        const QByteArray paths = qgetenv("KORVEL_BENCH_PLAY");
        if (paths.isEmpty())
            return;
        auto *probe = new PlayProbe(window, QString::fromLocal8Bit(paths).split(QLatin1Char('|')));
        QTimer::singleShot(300, probe, [probe] { probe->addNext(); });
    }

private:
    PlayProbe(QWidget *window, const QStringList &paths)
        : QObject(window), m_window(window), m_paths(paths)
    {}

    static long long monotonicNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    }

    void addNext()
    {
        if (m_paths.isEmpty()) {
            QTimer::singleShot(300, this, [this] { ready(); });
            return;
        }
        const QString path = m_paths.takeFirst();
        auto *add = m_window->findChild<QAction *>(QStringLiteral("add"));
        if (!add) {
            std::fprintf(stderr, "the window has no add-file command\n");
            QApplication::exit(2);
            return;
        }
        // The dialog runs its own loop inside trigger(): answer it from a timer.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, path] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll->deleteLater();
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            else
                dialog->selectFile(path);
            QTimer::singleShot(100, dialog,
                               [dialog] { QMetaObject::invokeMethod(dialog, "accept"); });
        });
        poll->start(20);
        add->trigger();
        QTimer::singleShot(100, this, [this] { addNext(); });
    }

    void ready()
    {
        auto *area = m_window->findChild<QWidget *>(QStringLiteral("videoArea"));
        const QPoint at = area ? area->mapToGlobal(QPoint(0, 0)) : QPoint();
        std::printf("ready %d %d %d %d\n", at.x(), at.y(), area ? area->width() : 0,
                    area ? area->height() : 0);
        std::fflush(stdout);
        auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] {
            char line[64];
            const ssize_t n = read(STDIN_FILENO, line, sizeof line);
            if (n <= 0) {
                input->setEnabled(false);
                return;
            }
            auto *list = m_window->findChild<QListView *>(QStringLiteral("List1"));
            const QModelIndex first = list->model()->index(0, 0);
            list->setCurrentIndex(first);
            std::printf("clicked %lld\n", monotonicNs());
            std::fflush(stdout);
            emit list->doubleClicked(first);
        });
    }

    QWidget *m_window;
    QStringList m_paths;
};
