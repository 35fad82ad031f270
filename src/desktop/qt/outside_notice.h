#pragma once

#include <QPointer>
#include <QWidget>

#include "desktop/outside_input.h"

class QLabel;

/// The message window for what outside callers could not add: a window of its own beside the
/// main window (never modal, never a dialog that runs its own event loop), opened with show,
/// its text replaced in place while it is open. 閉じる hides it.
class QtOutsideNotice : public QWidget, public OutsideNoticePort {
    Q_OBJECT
public:
    explicit QtOutsideNotice(QWidget *mainWindow);

    bool isNoticeShown() const override;
    void showNotice(const QString &text) override;

    /// The text shown.
    QString text() const;

private:
    QLabel *m_text;
};

/// The notice window, made the first time there is something to say: most sessions never
/// show one, and a window made ahead (its widgets, the warning icon drawn) stays resident.
class QtOutsideNoticeOnDemand : public OutsideNoticePort {
public:
    explicit QtOutsideNoticeOnDemand(QWidget *mainWindow) : m_mainWindow(mainWindow) {}

    bool isNoticeShown() const override { return m_window && m_window->isNoticeShown(); }
    void showNotice(const QString &text) override;

private:
    QWidget *m_mainWindow;
    QPointer<QtOutsideNotice> m_window; // the main window's child, once made
};
