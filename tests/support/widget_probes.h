#pragma once

// Small probes shared by the tests of the real window and player.
#include <functional>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTest>
#include <QTimer>

/// A wait in milliseconds, stretched in a sanitizer build by the factor its test run gives.
inline int scaled(int ms)
{
    const int scale = qEnvironmentVariableIntValue("KORVEL_TEST_TIMEOUT_SCALE");
    return ms * (scale > 0 ? scale : 1);
}

/// Lets the event loop run until done() holds or ms (scaled) have passed; done() at the end.
inline bool waitScaled(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < scaled(ms))
        QTest::qWait(5);
    return done();
}

/// The event loop turns within a second: the program still answers its user.
inline bool answers()
{
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    QElapsedTimer t;
    t.start();
    while (!turned && t.elapsed() < scaled(1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return turned;
}

/// The texts of a list's rows, top to bottom.
inline QStringList rowTexts(const QAbstractItemModel *model)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, 0).data().toString();
    return texts;
}
