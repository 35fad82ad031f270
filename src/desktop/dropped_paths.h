#pragma once

#include <QStringList>

class QMimeData;

/// The local paths of the file URLs a drag carries, in its order; URLs of other kinds are
/// dropped from the list.
QStringList droppedPaths(const QMimeData *mime);

/// Whether a drop of these paths is taken: at least one of them is a file or folder the add
/// commands would take.
bool anyAddable(const QStringList &paths);
