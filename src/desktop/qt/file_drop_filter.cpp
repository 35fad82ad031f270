#include "desktop/qt/file_drop_filter.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "desktop/command_line.h"
#include "media_input/add_paths_command.h"

QStringList droppedPaths(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls()) {
        // The encoded form keeps the bytes of names that are not UTF-8.
        const QString path = localPathFromUri(url.toEncoded());
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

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

bool anyAddable(const QStringList &paths)
{
    return std::any_of(paths.cbegin(), paths.cend(),
                       [](const QString &path) { return pathKind(path) != PathKind::LeftOut; });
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
