// The properties and volume commands reached through the real main window: menu item,
// shortcut and Toolbar2 button.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "main_window/qt/form1.h"
#include "support/wait.h"

/// A file manager on a bus connection of its own that takes every request.
class AcceptingFileManager1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList received;

public slots:
    void ShowItemProperties(const QStringList &uris, const QString &) { received << uris; }
};

namespace {

class Form1ShellTest : public testing::Test {
protected:
    QDBusConnection serviceBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fm-form1"));
    AcceptingFileManager1 service;
    QTemporaryDir emptyBin;
    QByteArray savedPath = qgetenv("PATH");
    Form1 form;
    QStringList messages;
    QTimer messageCloser;

    void SetUp() override
    {
        ASSERT_TRUE(serviceBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                              &service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        // Any message box is noted and closed, so a wrong one fails the test instead of
        // waiting for a user.
        messageCloser.setInterval(10);
        QObject::connect(&messageCloser, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                messages << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        messageCloser.start();
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        serviceBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fm-form1"));
    }
    void clickToolbar2(const QString &caption)
    {
        auto *bar = form.findChild<QToolBar *>(QStringLiteral("Toolbar2"));
        for (QAction *a : bar->actions()) {
            if (a->text() == caption) {
                QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << qPrintable(caption);
    }
    void shortcut(Qt::Key key)
    {
        // Shortcuts reach only the active window, which a closed message box hands back later.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QWidget *list1 = form.findChild<QWidget *>(QStringLiteral("List1"));
        list1->setFocus();
        QTest::keyClick(list1, key, Qt::ControlModifier);
    }
    void menu(const char *name) { form.findChild<QAction *>(QLatin1String(name))->trigger(); }
};

TEST_F(Form1ShellTest, PropertiesFromMenuShortcutAndButtonOnlyWithCurrentEntry)
{
    form.module1().ListAddFile(QStringLiteral("/m/a b;'c'.mpg"));
    menu("propaty");
    clickToolbar2(QStringLiteral("プロパティ"));
    // The entry does not exist: the player may report it at once and move on, which wraps
    // to the same entry.
    form.module1().ListNextFile();
    menu("propaty");
    shortcut(Qt::Key_U);
    clickToolbar2(QStringLiteral("プロパティ"));
    ASSERT_TRUE(waitUntil([&] { return service.received.size() >= 3; }, 10000));
    EXPECT_EQ(service.received, QStringList(3, QStringLiteral("file:///m/a%20b%3B%27c%27.mpg")));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Form1ShellTest, NoVolumeControlIsToldFromMenuOnly)
{
    ASSERT_TRUE(emptyBin.isValid());
    qputenv("PATH", QFile::encodeName(emptyBin.path()));
    clickToolbar2(QStringLiteral("ボリューム"));
    EXPECT_TRUE(messages.isEmpty());
    menu("volume");
    shortcut(Qt::Key_V);
    EXPECT_EQ(messages, QStringList(2, QStringLiteral("ボリュームコントロールが見つかりません。"
                                                      "pavucontrol をインストールしてください。")));
}

} // namespace

#include "form1_shell_test.moc"
