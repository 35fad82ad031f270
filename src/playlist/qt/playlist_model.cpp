/*
 * Shows the playlist in a Qt list view and reads each row's text and mark from Module1 only when
 * the view asks for it. PlaylistModel holds only a row count; setRowSource must be called before
 * data returns anything. resetRows and updateRow are the only ways the view learns of changes.
 * QtListBox carries out the ListBoxPort calls by turning row numbers into model indexes, and the
 * view's selection back into row numbers.
 */
#include "playlist/qt/playlist_model.h"

#include <QItemSelectionModel>
#include <QListView>

#include "platform/qt/icons.h"
#include "playlist/module1.h"

// The four icons are made once here, and data returns the same icon object for every row that has
// that mark.
PlaylistModel::PlaylistModel(QObject *parent)
    : QAbstractListModel(parent), m_playingIcon(glyphIcon(QStringLiteral("mark-playing"))),
      m_pausedIcon(glyphIcon(QStringLiteral("mark-paused"))),
      m_stoppedIcon(glyphIcon(QStringLiteral("mark-stopped"))),
      m_failedIcon(glyphIcon(QStringLiteral("mark-failed")))
{}

void PlaylistModel::resetRows(int rowCount)
{
    // Wrapping the count change in a reset makes the view drop everything it has cached and ask
    // again for rowCount and data, so a list of 10000 entries costs one reset instead of 10000 row
    // insertions.
    beginResetModel();
    m_rowCount = rowCount;
    endResetModel();
}

void PlaylistModel::updateRow(int row)
{
    // Rows outside 0..count-1 are ignored: with 5 rows, row 5 or -1 does nothing.
    if (row < 0 || row >= m_rowCount)
        return;
    const QModelIndex changed = index(row, 0);
    // Only the mark's roles are named, so a change to a row's display text is not sent through
    // this call.
    emit dataChanged(changed, changed,
                     {Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

int PlaylistModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: any valid parent has no children, which is what a list model must report.
    return parent.isValid() ? 0 : m_rowCount;
}

QVariant PlaylistModel::data(const QModelIndex &index, int role) const
{
    // Until setRowSource has been called, every role of every row is empty, as is any row at or
    // past m_rowCount.
    if (!m_module1 || !index.isValid() || index.row() >= m_rowCount)
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return m_module1->rowText(row);
    case Qt::DecorationRole:
        switch (m_module1->rowMark(row)) {
        case RowMark::None:
            return QVariant();
        case RowMark::Playing:
            return m_playingIcon;
        case RowMark::Paused:
            return m_pausedIcon;
        case RowMark::Stopped:
            return m_stoppedIcon;
        case RowMark::Failed:
            return m_failedIcon;
        }
        // This is reached for a mark value that none of the cases above handles.
        return QVariant();
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        // The tooltip keeps its line breaks; for the accessible description, "a\nb" becomes "a b".
        const QString text = markText(row);
        // A screen reader reads one line.
        return role == Qt::ToolTipRole ? text
                                       : QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    default:
        return QVariant();
    }
}

QString PlaylistModel::markText(int row) const
{
    // RowMark::None gives an empty string, so that row gets no tooltip.
    switch (m_module1->rowMark(row)) {
    case RowMark::None:
        return QString();
    case RowMark::Playing:
        return QStringLiteral("再生中");
    case RowMark::Paused:
        return QStringLiteral("一時停止中");
    case RowMark::Stopped:
        return QStringLiteral("停止中");
    case RowMark::Failed:
        // The failure is looked up by row + 1, so row 0 asks marks() for failure(1).
        return m_module1->marks().failure(row + 1);
    }
    return QString();
}

// The model's parent is the view, so the model is deleted along with the view.
QtListBox::QtListBox(QListView *view) : m_view(view), m_model(new PlaylistModel(view))
{
    // Every row has one line of text: uniform sizes keep layout O(1) per rebuild.
    m_view->setUniformItemSizes(true);
    // A mark is as high as the text beside it, so that every row keeps one height whether
    // it carries a mark or not (the uniform height is taken from whichever row comes first).
    const int markSize = m_view->fontMetrics().height();
    m_view->setIconSize(QSize(markSize, markSize));
    // With single selection at most one row is selected, which is what selectedRow relies on when
    // it takes the first one.
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setModel(m_model);
}

void QtListBox::resetRows(int rowCount)
{
    m_model->resetRows(rowCount);
}

void QtListBox::updateRow(int row)
{
    m_model->updateRow(row);
}

int QtListBox::selectedRow() const
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // Nothing selected gives -1.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void QtListBox::showRow(int row)
{
    // index() gives an invalid index for a row outside the list (such as -1), so the scroll is
    // skipped.
    const QModelIndex index = m_model->index(row, 0);
    if (index.isValid())
        m_view->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void QtListBox::selectRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid())
        return;
    // ClearAndSelect makes this row both the current row and the only selected one; scrollTo then
    // uses its default hint, so it scrolls only as far as needed, unlike showRow, which puts the
    // row at the top.
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(index);
}
