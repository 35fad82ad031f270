#include "desktop/qt/file_drop_filter.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "desktop/dropped_paths.h"
#include "desktop/outside_input.h"
#include "desktop/outside_items.h"

FileDropFilter::FileDropFilter(Handler dropped, QObject *parent)
    : QObject(parent), m_dropped(std::move(dropped))
{}

void FileDropFilter::watch(QWidget *widget)
{
    // A list's rows lie in its viewport, which receives the drag events.
    QWidget *target = widget;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        target = area->viewport();
    widget->setAcceptDrops(true);
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

namespace {
// The files stay where they are: a drop that the source would take as a move must not
// lead it to delete them.
bool takeAsCopy(QDropEvent *event)
{
    for (Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            event->accept();
            return true;
        }
    }
    event->ignore();
    return false;
}

// Only as many as could wait to be added are looked at: a drag of a million refused items
// costs no million look-ups on every drag.
bool takesSome(const QStringList &items)
{
    return anyAddable(items.mid(0, OutsideInput::kMaxPending));
}
} // namespace

bool FileDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Judged once per drag: the moves that follow ask again and again.
        m_takes = takesSome(droppedItems(drag->mimeData()));
        if (!m_takes || !takeAsCopy(drag))
            drag->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        if (!m_takes || !takeAsCopy(drag))
            drag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList items = droppedItems(drop->mimeData());
        if (!takesSome(items) || !takeAsCopy(drop)) {
            drop->ignore();
            return true;
        }
        m_dropped(items);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
