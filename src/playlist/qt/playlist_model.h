#pragma once

#include <QAbstractListModel>
#include <QIcon>

#include "playlist/list_box_port.h"

class Module1;
class QListView;

/// The rows of List1, read from the playlist only when the view paints them: a rebuild is
/// one model reset whatever the number of entries.
class PlaylistModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PlaylistModel(QObject *parent = nullptr);

    void setRowSource(const Module1 *module1) { m_module1 = module1; }
    void resetRows(int rowCount);
    /// Row's mark changed: the view shows it afresh.
    void updateRow(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    /// What the row's mark says, for its tooltip and for screen readers.
    QString markText(int row) const;

    const Module1 *m_module1 = nullptr;
    int m_rowCount = 0;
    // Drawn when first shown; shared by every row that carries the mark.
    QIcon m_playingIcon;
    QIcon m_pausedIcon;
    QIcon m_stoppedIcon;
    QIcon m_failedIcon;
};

/// List1 as a list view over PlaylistModel.
class QtListBox : public ListBoxPort {
public:
    explicit QtListBox(QListView *view);

    PlaylistModel *model() const { return m_model; }

    void resetRows(int rowCount) override;
    int selectedRow() const override;
    void selectRow(int row) override;
    void showRow(int row) override;
    void updateRow(int row) override;

private:
    QListView *m_view;
    PlaylistModel *m_model;
};
