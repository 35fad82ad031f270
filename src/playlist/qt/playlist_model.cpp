#include "playlist/qt/playlist_model.h"

#include <QItemSelectionModel>
#include <QListView>

#include "playlist/module1.h"

PlaylistModel::PlaylistModel(QObject *parent) : QAbstractListModel(parent) {}

void PlaylistModel::resetRows(int rowCount)
{
    beginResetModel();
    m_rowCount = rowCount;
    endResetModel();
}

int PlaylistModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

QVariant PlaylistModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !m_module1 || !index.isValid() || index.row() >= m_rowCount)
        return QVariant();
    return m_module1->rowText(index.row());
}

QtListBox::QtListBox(QListView *view) : m_view(view), m_model(new PlaylistModel(view))
{
    // Every row has one line of text: uniform sizes keep layout O(1) per rebuild.
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setModel(m_model);
}

void QtListBox::resetRows(int rowCount)
{
    m_model->resetRows(rowCount);
}

int QtListBox::selectedRow() const
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void QtListBox::selectRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid())
        return;
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(index);
}
