#pragma once

#include <functional>

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

/// Takes files and folders dropped on the widgets it watches and hands the drop's items on.
/// A drag is taken only when it carries at least one item outsideItem takes (a file or folder
/// the add commands would take); anything else (text, only addresses, only files of other
/// types) is refused, and the desktop shows its no-entry cursor.
class FileDropFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QStringList &items)>;

    /// dropped gets every item of a drop that was taken, the refused ones too, for it to
    /// tell; it must return at once (queue the work), as the program the files were dragged
    /// from waits for the drop to end.
    explicit FileDropFilter(Handler dropped, QObject *parent = nullptr);

    /// Takes drops on widget and everything inside it that does not take them itself.
    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_dropped;
    bool m_takes = false; // the drag under way carries something to add
};
