#include "desktop/qt/file_drop_filter.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QTimer>
#include <QWidget>

#include "desktop/dropped_paths.h"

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
} // namespace

bool FileDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Judged once per drag: the moves that follow ask again and again.
        m_takes = anyAddable(droppedPaths(drag->mimeData()));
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
        const QStringList paths = droppedPaths(drop->mimeData());
        if (!anyAddable(paths) || !takeAsCopy(drop)) {
            drop->ignore();
            return true;
        }
        QTimer::singleShot(0, this, [this, paths] { m_dropped(paths); });
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
