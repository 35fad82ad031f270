// One short run of Korvel as a user has it: start, add a video and a sound file with a cover
// picture through the open-file dialog, play both, quit. no_trace_test.sh runs it with the user's
// folders pointed at empty ones and then looks for anything left there.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include "main_window/qt/form1.h"
#include "main_window/qt/korvel_app.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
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

/// An MP3 file with a cover picture, as music files often carry: the engine would keep
/// such pictures in a cache, filed by the tags' artist and album.
QString makeSoundWithCover(const TestMediaFolder &media)
{
    const QString path = media.filePath(QStringLiteral("sound.mp3"));
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel",
                                            "error",
                                            "-y",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440:duration=0.5",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "color=c=orange:s=64x64:d=1",
                                            "-frames:v",
                                            "1",
                                            "-map",
                                            "0",
                                            "-map",
                                            "1",
                                            "-c:a",
                                            "libmp3lame",
                                            "-c:v",
                                            "mjpeg",
                                            "-id3v2_version",
                                            "3",
                                            "-metadata:s:v",
                                            "comment=Cover (front)",
                                            "-metadata",
                                            "title=曲",
                                            "-metadata",
                                            "artist=歌手",
                                            "-metadata",
                                            "album=アルバム",
                                            path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAll().constData());
        std::exit(2);
    }
    return path;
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
                               makeSoundWithCover(media)};
    int ends = 0;
    // Only the program name: files on the command line are not what this run is about.
    const int status = runKorvel(
        std::min(argc, 1), argv,
        [&](QWidget *form) {
            QTimer::singleShot(0, form, [&, form] {
                for (const QString &file : files) {
                    chooseInNextDialog(file);
                    trigger(form, "add");
                }
                Player *player = &qobject_cast<Form1 *>(form)->player();
                // Endless play moves on to the sound file by itself; after it, quit.
                QObject::connect(player, &Player::endOfStream, form, [&, form](int result) {
                    std::fprintf(stderr, "end of stream %d (result %d)\n", ++ends, result);
                    if (ends == files.size())
                        trigger(form, "exit");
                });
                trigger(form, "next"); // from no current entry: the first one
            });
            // Told by the exit status: the program ends inside runKorvel.
            QTimer::singleShot(kGiveUpMs, form, [] {
                std::fprintf(stderr, "the files did not play to their end within %d s\n",
                             kGiveUpMs / 1000);
                QCoreApplication::exit(2);
            });
        },
        KorvelEnd::Process); // ends as the program does, without taking its objects down
    return status;
}
