// One run of Korvel on a MIDI file, a video and a broken file, given on the command line as a
// user would: endless play goes through all three, then the window closes. Afterwards one
// failure of Korvel's own goes through the event boundary, which must still reach standard
// error. engine_quiet_test.sh reads what the run wrote there.
#include <cstdio>
#include <vector>

#include <QFile>
#include <QTimer>

#include "main_window/qt/korvel_app.h"
#include "platform/event_guard.h"
#include "platform/platform_error.h"
#include "main_window/qt/form1.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/test_media.h"

namespace {
constexpr int kGiveUpMs = 60000;
}

int main(int argc, char **argv)
{
    TestMediaFolder media;
    // The synthesiser warns about every channel the sound font has no instrument for.
    const QStringList files = {
        media.writeFile(QStringLiteral("tune.mid"), TestMediaFolder::midiFile(0.5)),
        media.make(QStringLiteral("mpg"), QStringLiteral("video"), 0.5),
        media.writeFile(QStringLiteral("broken.avi"), TestMediaFolder::noise(50000))};
    std::vector<QByteArray> args = {QByteArray(argc > 0 ? argv[0] : "engine_quiet_run")};
    for (const QString &file : files)
        args.push_back(QFile::encodeName(file));
    std::vector<char *> argp;
    for (QByteArray &arg : args)
        argp.push_back(arg.data());
    argp.push_back(nullptr);

    int ends = 0;
    bool gaveUp = false;
    const int status = runKorvel(static_cast<int>(args.size()), argp.data(), [&](QWidget *form) {
        Player *player = &qobject_cast<Form1 *>(form)->player();
        QObject::connect(player, &Player::endOfStream, form, [&ends, files, form] {
            if (++ends == files.size())
                form->close();
        });
        QTimer::singleShot(kGiveUpMs, form, [&gaveUp, form] {
            gaveUp = true;
            form->close();
        });
    });
    guardEvent("engine_quiet_run",
               [] { throw PlatformError(QStringLiteral("a failure of our own")); });
    if (gaveUp) {
        std::fprintf(stderr, "engine_quiet_run: the files did not end within %d s\n",
                     kGiveUpMs / 1000);
        return 2;
    }
    return status;
}
