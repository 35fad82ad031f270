// Minimal stand-in until the libVLC engine lands: keeps the state, plays nothing.
#include "playback/vlc/vlc_media_player.h"

#include "platform/platform_error.h"

struct VlcMediaPlayer::Private {
    QString fileName;
    int size = 0;
};

VlcMediaPlayer::VlcMediaPlayer(QWidget *parent) : VlcMediaPlayer(Options{}, parent) {}

VlcMediaPlayer::VlcMediaPlayer(const Options &, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
}

VlcMediaPlayer::~VlcMediaPlayer() = default;

void VlcMediaPlayer::setFileName(const QString &path) { d->fileName = path; }
void VlcMediaPlayer::play() {}
void VlcMediaPlayer::stop() {}
void VlcMediaPlayer::close() { d->fileName.clear(); }
void VlcMediaPlayer::setDisplaySize(int size)
{
    if (size < 0 || size > 3)
        throw PlatformError(QStringLiteral("display size %1 is not 0 to 3").arg(size));
    d->size = size;
}
int VlcMediaPlayer::displaySize() const { return d->size; }
QString VlcMediaPlayer::fileName() const { return d->fileName; }
bool VlcMediaPlayer::hasPicture() const { return false; }
