// One short run of Korvel as a user has it: start, add a video and a sound file through the
// open-file dialog, play both, quit. no_trace_test.sh runs it with the user's folders
// pointed at empty ones and then looks for anything left there.
#include <algorithm>
#include <cstdio>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include "main_window/qt/form1.h"
#include "main_window/qt/korvel_app.h"
#include "playback/vlc/vlc_media_player.h"
#include "support/test_media.h"

namespace {

constexpr int kGiveUpMs = 60000;

/// Picks name in the next modal open-file dialog once it is open, as the user would.
void chooseInNextDialog(const QString &path)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        dialog->setDirectory(QFileInfo(path).path());
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(QFileInfo(path).fileName());
        static_cast<QDialog *>(dialog)->accept();
    });
    timer->start();
}

void trigger(QWidget *form, const char *action)
{
    form->findChild<QAction *>(QString::fromLatin1(action))->trigger();
}

} // namespace

int main(int argc, char **argv)
{
    TestMediaFolder media;
    const QStringList files = {media.make(QStringLiteral("mpg"), QStringLiteral("video"), 0.5),
                               media.make(QStringLiteral("mp3"), QStringLiteral("sound"), 0.5)};
    int ends = 0;
    bool gaveUp = false;
    // Only the program name: files on the command line are not what this run is about.
    const int status = runKorvel(std::min(argc, 1), argv, [&](QWidget *form) {
        QTimer::singleShot(0, form, [&, form] {
            for (const QString &file : files) {
                chooseInNextDialog(file);
                trigger(form, "add");
            }
            auto *player = form->findChild<VlcMediaPlayer *>(QStringLiteral("MediaPlayer1"));
            // Endless play moves on to the sound file by itself; after it, quit.
            QObject::connect(player, &VlcMediaPlayer::endOfStream, form, [&, form](int result) {
                std::fprintf(stderr, "end of stream %d (result %d)\n", ++ends, result);
                if (ends == files.size())
                    trigger(form, "exit");
            });
            trigger(form, "next"); // from no current entry: the first one
        });
        QTimer::singleShot(kGiveUpMs, form, [&gaveUp, form] {
            gaveUp = true;
            form->close();
        });
    });
    if (gaveUp) {
        std::fprintf(stderr, "the files did not play to their end within %d s\n", kGiveUpMs / 1000);
        return 2;
    }
    return status;
}
