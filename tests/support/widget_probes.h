#pragma once

// Small probes shared by the tests of the real window and player.
#include <functional>

#include <QAbstractItemModel>
#include <QStringList>
#include <QTimer>

#include "support/wait.h"

/// The event loop turns within a second: the program still answers its user.
inline bool answers()
{
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    return waitUntil([&turned] { return turned; }, 1000);
}

/// The texts of a list's rows, top to bottom.
inline QStringList rowTexts(const QAbstractItemModel *model)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, 0).data().toString();
    return texts;
}
