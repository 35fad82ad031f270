#pragma once

#include <QStringList>

class QMimeData;

/// The URLs a drag carries, in its order, each as its encoded text (which keeps the bytes of
/// names that are not UTF-8); empty when it carries none. What may be added of them is
/// outsideItem's to say.
QStringList droppedItems(const QMimeData *mime);
