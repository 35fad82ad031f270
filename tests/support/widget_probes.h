#pragma once

// Small probes shared by the tests of the real window and player.
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

/// A wait in milliseconds, stretched in a sanitizer build by the factor its test run gives.
inline int scaled(int ms)
{
    const int scale = qEnvironmentVariableIntValue("KORVEL_TEST_TIMEOUT_SCALE");
    return ms * (scale > 0 ? scale : 1);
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
