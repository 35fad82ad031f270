#pragma once

#include <functional>

#include <QObject>
#include <QStringList>

class QWidget;

/// Takes files and folders dropped on the widgets it watches and hands their paths on.
/// A drag is taken only when it carries at least one file or folder the add commands would
/// take; anything else (text, addresses, only files of other types) is refused, and the
/// desktop shows its no-entry cursor.
class FileDropFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QStringList &paths)>;

    /// dropped runs from the event loop after the drop has ended, so that a message it
    /// shows does not hold up the program the files were dragged from.
    explicit FileDropFilter(Handler dropped, QObject *parent = nullptr);

    /// Takes drops on widget and everything inside it that does not take them itself.
    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_dropped;
    bool m_takes = false; // the drag under way carries something to add
};
