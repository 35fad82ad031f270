#pragma once

#include <QWidget>

class QLabel;

/// The line over the player's control strip: what plays (its name), and a short
/// note (files skipped since the user's last command). Long texts are cut short with an
/// ellipsis; the whole text is in the tooltip and the accessible name.
class PlayerInfoLine : public QWidget {
    Q_OBJECT
public:
    explicit PlayerInfoLine(QWidget *parent = nullptr);

    /// What plays ("再生中: name"); empty when nothing does.
    void showNowPlaying(const QString &text);
    /// The note; empty takes it away.
    void showNote(const QString &text);

    QString nowPlaying() const { return m_name; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QString note() const { return m_note; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QLabel *m_nameLabel;
    QLabel *m_noteIcon;
    QLabel *m_noteLabel;
    QString m_name;
    QString m_note;
};
