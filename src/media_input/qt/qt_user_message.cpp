/*
 * Shows each message as a modal warning box titled like the main window, or untitled without one.
 */
#include "media_input/qt/qt_user_message.h"

#include <QMessageBox>
#include <QWidget>

QtUserMessage::QtUserMessage(QWidget *mainWindow) : m_mainWindow(mainWindow) {}

void QtUserMessage::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, m_mainWindow ? m_mainWindow->windowTitle() : QString(),
                    text, QMessageBox::Ok, m_mainWindow);
    box.setObjectName(QStringLiteral("UserMessage"));
    box.exec();
}
