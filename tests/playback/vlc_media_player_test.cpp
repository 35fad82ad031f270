// End-to-end tests of MediaPlayer1 with the real engine, headless, on media made here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "media_input/file_list.h"
#include "platform/local_path.h"
#include "platform/platform_error.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/test_media.h"
#include "support/widget_probes.h"
#include "support/qt_print.h"

namespace {

// Generous: a media end that never comes fails the test here instead of hanging it.
constexpr int kEndTimeoutMs = 10000;
// Types opened from the desktop that are played here: the sound-only ones go through our
// own stream, the others through the engine's output.
constexpr const char *kDesktopTypesPlayed[] = {"flac", "ogg", "opus", "m4a",
                                               "wav",  "mp4", "mkv",  "webm"};

class PlayerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Made once for the whole program: every suite below plays from the same folder.
        if (!media) {
            media = new TestMediaFolder;
            for (const QString &ext : TestMediaFolder::mediaExtensions())
                media->make(ext);
            for (const char *ext : kDesktopTypesPlayed)
                media->make(QString::fromLatin1(ext));
        }
    }

    void SetUp() override
    {
        parts = std::make_unique<VlcPlayerAssembly>(VlcPlayerAssembly::Options{.headless = true});
        player = &parts->player();
        ends = std::make_unique<QSignalSpy>(player, &Player::endOfStream);
        starts = std::make_unique<QSignalSpy>(player, &Player::started);
        pictures = std::make_unique<QSignalSpy>(player, &Player::pictureChanged);
        connect(player, &Player::started, [this] { itemsPlayed << player->nowPlaying(); });
    }

    template <typename... Args> static void connect(Args &&...args)
    {
        QObject::connect(std::forward<Args>(args)...);
    }

    /// Waits for the next end of stream and returns its result.
    int waitForEnd()
    {
        const qsizetype before = ends->count();
        if (!waitUntil([&] { return ends->count() > before; }, kEndTimeoutMs))
            ADD_FAILURE() << "no end of stream for " << player->fileName().toStdString();
        return ends->count() > before ? ends->last().at(0).toInt() : -1;
    }

    bool sawPicture() const
    {
        for (const QList<QVariant> &args : *pictures)
            if (args.at(0).toBool())
                return true;
        return false;
    }

    static TestMediaFolder *media;
    std::unique_ptr<VlcPlayerAssembly> parts;
    Player *player = nullptr;
    std::unique_ptr<QSignalSpy> ends;
    std::unique_ptr<QSignalSpy> starts;
    std::unique_ptr<QSignalSpy> pictures;
    QStringList itemsPlayed;
};

TestMediaFolder *PlayerTest::media = nullptr;

TEST_F(PlayerTest, EndOfStreamArrivesOnTheUiThreadAfterTheMediaPlayed)
{
    QThread *endThread = nullptr;
    connect(player, &Player::endOfStream, [&endThread] { endThread = QThread::currentThread(); });

    player->setFileName(media->filePath("clip.mp3"));

    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_EQ(endThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(starts->count(), 1);
    EXPECT_FALSE(player->hasPicture());
    EXPECT_FALSE(sawPicture()) << "audio only shows no picture";
    EXPECT_TRUE(player->message().isEmpty());
    EXPECT_EQ(player->fileName(), media->filePath("clip.mp3"));
}

// Every listed type plays to its end; the video types show a picture while they play.
struct TypeCase {
    const char *ext;
    bool video;
};

class EveryType : public PlayerTest, public testing::WithParamInterface<TypeCase> {};

TEST_P(EveryType, PlaysToItsEnd)
{
    player->setFileName(media->filePath(QStringLiteral("clip.") + GetParam().ext));

    EXPECT_EQ(waitForEnd(), 0) << player->message().toStdString();
    EXPECT_GE(starts->count(), 1);
    EXPECT_TRUE(player->message().isEmpty());
    EXPECT_EQ(sawPicture(), GetParam().video);
    EXPECT_FALSE(player->hasPicture()) << "the picture goes when the media ended";
    EXPECT_EQ(ends->count(), 1) << "one end of stream per entry";
}

INSTANTIATE_TEST_SUITE_P(
    ListedTypes, EveryType,
    testing::Values(TypeCase{"mpg", true}, TypeCase{"mpeg", true}, TypeCase{"mpe", true},
                    TypeCase{"m1v", true}, TypeCase{"mpa", false}, TypeCase{"mp2", false},
                    TypeCase{"mp3", false}, TypeCase{"avi", true}, TypeCase{"asf", true},
                    TypeCase{"wma", false}, TypeCase{"mov", true}, TypeCase{"qt", true},
                    TypeCase{"aif", false}, TypeCase{"aiff", false}, TypeCase{"aifc", false},
                    TypeCase{"au", false}, TypeCase{"snd", false}, TypeCase{"rm", true},
                    TypeCase{"mid", false}, TypeCase{"rmi", false}, TypeCase{"asx", false},
                    TypeCase{"wax", false}, TypeCase{"ram", false}),
    [](const auto &info) { return std::string(info.param.ext); });

INSTANTIATE_TEST_SUITE_P(DesktopTypes, EveryType,
                         testing::Values(TypeCase{"flac", false}, TypeCase{"ogg", false},
                                         TypeCase{"opus", false}, TypeCase{"m4a", false},
                                         TypeCase{"wav", false}, TypeCase{"mp4", true},
                                         TypeCase{"mkv", true}, TypeCase{"webm", true}),
                         [](const auto &info) { return std::string(info.param.ext); });

// Files that cannot be played: a message in the area, a non-zero end, no hang, and the
// player still plays the next good file.
struct BadCase {
    const char *name;
    const char *file;
    const char *reason;
    std::function<void(TestMediaFolder &, const QString &path)> make;
};

class CannotPlay : public PlayerTest, public testing::WithParamInterface<BadCase> {};

TEST_P(CannotPlay, ShowsWhyAndReportsAFailedEnd)
{
    const BadCase &c = GetParam();
    const QString path = media->filePath(QString::fromUtf8(c.file));
    QFile::remove(path);
    if (c.make)
        c.make(*media, path);

    player->setFileName(path);

    EXPECT_NE(waitForEnd(), 0);
    EXPECT_EQ(ends->count(), 1);
    const QString message = player->message();
    EXPECT_TRUE(message.startsWith(QStringLiteral("再生できません: ") + QString::fromUtf8(c.file)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
    EXPECT_FALSE(player->hasPicture());

    player->setFileName(media->filePath("clip.mp3"));
    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_TRUE(player->message().isEmpty());
}

QByteArray head(const QString &path, int bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, CannotPlay,
    testing::Values(
        BadCase{"Missing", "gone.mp3", "ファイルが見つかりません", nullptr},
        BadCase{"Empty", "empty.mp3", "ファイルが空です",
                [](TestMediaFolder &m, const QString &) { m.writeFile("empty.mp3", {}); }},
        BadCase{"RandomBytes", "noise.mpg", "壊れています",
                [](TestMediaFolder &m, const QString &) {
                    m.writeFile("noise.mpg", TestMediaFolder::noise(20000));
                }},
        BadCase{"Truncated", "cut.avi", "壊れています",
                [](TestMediaFolder &m, const QString &) {
                    m.writeFile("cut.avi", head(m.filePath("clip.avi"), 2000));
                }},
        BadCase{"TextNamedLikeVideo", "notes.mpg", "壊れています",
                [](TestMediaFolder &m, const QString &) {
                    m.writeFile("notes.mpg", "These are not moving pictures.\n");
                }},
        BadCase{"Folder", "folder.mpg", "フォルダ",
                [](TestMediaFolder &, const QString &path) { QDir().mkpath(path); }},
        BadCase{"NamedPipe", "pipe.mp3", "通常のファイルではありません",
                [](TestMediaFolder &, const QString &path) {
                    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                }},
        BadCase{
            "PlaylistListingItself", "loop.wax", "再生できる項目がありません",
            [](TestMediaFolder &m, const QString &) { m.makePlaylist("loop.wax", {"loop.wax"}); }},
        BadCase{"PlaylistOfMissingItems", "lost.asx", "再生できる項目がありません",
                [](TestMediaFolder &m, const QString &) {
                    m.makePlaylist("lost.asx", {"nothere1.mp3", "nothere2.mp3"});
                }},
        // Ten references to itself would expand without end.
        BadCase{"PlaylistListingItselfTenTimes", "echo.asx", "再生できる項目がありません",
                [](TestMediaFolder &m, const QString &) {
                    m.makePlaylist("echo.asx", QStringList(10, "echo.asx"));
                }},
        BadCase{"PlaylistsListingEachOther", "ping.asx", "再生できる項目がありません",
                [](TestMediaFolder &m, const QString &) {
                    m.makePlaylist("ping.asx", {"pong.asx", "ping.asx"});
                    m.makePlaylist("pong.asx", {"ping.asx"});
                }},
        // The sound card's input, a port on every interface, and a pipe nobody
        // writes to behind spellings the engine would otherwise open.
        BadCase{"PlaylistOfDevicesAndPipes", "devices.asx", "開けない種類のアドレス",
                [](TestMediaFolder &m, const QString &) {
                    const QString fifo = m.filePath("quiet.mp3");
                    QFile::remove(fifo);
                    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
                    m.makePlaylist("devices.asx", {"FILE://" + fifo, "avio://file:" + fifo,
                                                   "pulse://", "udp://@:5004"});
                }},
        // The engine finds an MPEG audio stream in noise and plays nothing.
        BadCase{"RandomBytesNamedMp3", "noise.mp3", "音も映像も取り出せません",
                [](TestMediaFolder &m, const QString &) {
                    m.writeFile("noise.mp3", TestMediaFolder::noiseWithAStream());
                }}),
    [](const auto &info) { return std::string(info.param.name); });

// Resident memory of this process in MB.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * ::getpagesize() / 1e6 : 0;
}

// A playlist of 100000 lines: the entry ends as too long, the window answers all the while,
// and the list's memory is not kept once the entry is over.
TEST_F(PlayerTest, AHugePlaylistEndsWithoutHoldingTheWindowOrItsMemory)
{
    QByteArray lines;
#if defined(__SANITIZE_ADDRESS__)
    // The engine expands lists many times slower there: just past the bound is enough.
    constexpr int kLines = 12000;
#else
    constexpr int kLines = 100000;
#endif
    for (int i = 0; i < kLines; ++i)
        lines += "missing/file" + QByteArray::number(i) + ".mp3\n";
    const QString list = media->writeFile("huge.ram", lines);
    lines.clear();
    player->setFileName(media->filePath("clip.mp3"));
    ASSERT_EQ(waitForEnd(), 0);
    const double before = residentMb();

    QElapsedTimer sinceTick;
    qint64 longestStallMs = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestStallMs = std::max(longestStallMs, sinceTick.restart()); });
    sinceTick.start();
    tick.start(10);
    player->setFileName(list);
    const bool ended = ends->wait(scaled(30000));
    tick.stop();
    ASSERT_TRUE(ended) << "the list never ended";
    const int result = ends->last().at(0).toInt();

    EXPECT_EQ(result, 1);
    EXPECT_TRUE(player->message().contains(QStringLiteral("項目が多すぎます")))
        << player->message().toStdString();
    EXPECT_LT(longestStallMs, scaled(1000)) << "the window stopped answering";
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back on purpose, to catch its use.
    GTEST_SKIP() << "memory handed back is not measurable under AddressSanitizer";
#endif
    // The memory goes back a little after the end; the check below says whether it did.
    static_cast<void>(waitUntil([&] { return residentMb() - before < 50.0; }, 1500));
    EXPECT_LT(residentMb() - before, 50.0) << "the expanded list is still held";
}

// A stream that connects and then never sends a byte ends after the wait, and the engine's
// blocked read does not hold up what comes next.
TEST(PlayerOnTheNetwork, AStreamThatNeverAnswersEndsAsCannotPlay)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held; // accepted and left unanswered
    QObject::connect(&silent, &QTcpServer::newConnection,
                     [&] { held << silent.nextPendingConnection(); });
    TestMediaFolder folder;
    const QString list = folder.makePlaylist(
        "radio.asx", {QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(silent.serverPort())});
    VlcPlayerAssembly::Options options{.headless = true};
    options.limits.networkWait = std::chrono::milliseconds(1500);
    VlcPlayerAssembly parts(options);
    Player &player = parts.player();
    QSignalSpy ends(&player, &Player::endOfStream);

    player.setFileName(list);

    ASSERT_TRUE(ends.wait(scaled(kEndTimeoutMs)));
    EXPECT_EQ(ends.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(held.isEmpty()) << "the engine never connected";
    EXPECT_TRUE(player.message().contains(QStringLiteral("応答がありません")))
        << player.message().toStdString();
}

TEST(PlayerWithoutEngine, SaysSoInTheAreaAndEndsTheEntry)
{
    VlcPlayerAssembly::Options options{.headless = true};
    options.engineInstance = [](const std::vector<QByteArray> &) { return VlcSharedInstance(); };
    VlcPlayerAssembly parts(options);
    Player &player = parts.player();
    QSignalSpy ends(&player, &Player::endOfStream);
    QTemporaryDir dir;
    QFile file(dir.filePath("clip.mp3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID3");
    file.close();

    player.setFileName(file.fileName());

    ASSERT_TRUE(ends.wait(scaled(kEndTimeoutMs)));
    EXPECT_EQ(ends.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(player.message().contains(QStringLiteral("再生エンジンを起動できません")))
        << player.message().toStdString();
    EXPECT_TRUE(parts.area()
                    ->findChild<QLabel *>(QStringLiteral("messageLabel"))
                    ->isVisibleTo(parts.area()));
}

TEST_F(PlayerTest, UnreadableFileCannotPlay)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString path = media->writeFile("locked.mp3", head(media->filePath("clip.mp3"), 4000));
    QFile::setPermissions(path, QFile::WriteOwner);

    player->setFileName(path);

    EXPECT_NE(waitForEnd(), 0);
    EXPECT_TRUE(player->message().contains(QStringLiteral("読み取りが許可されていません")));
}

TEST_F(PlayerTest, PlaylistPlaysItsItemsInOrderAsOneEntry)
{
    QDir(media->path()).mkpath("sub");
    media->make("mp3", "sub/second");
    media->make("wma", "third");
    const QString pipe = media->filePath("sub/pipe.mp3");
    QFile::remove(pipe);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Relative items are found next to the playlist; a missing one and a named pipe (which
    // would block the engine) are passed over.
    const QString list = media->makePlaylist(
        "three.ram", {"clip.mp3", "sub/second.mp3", "gone.mp3", "sub/pipe.mp3", "third.wma"});

    player->setFileName(list);

    EXPECT_EQ(waitForEnd(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ends->count(), 1) << "one end of stream after the last item";
    EXPECT_EQ(itemsPlayed,
              QStringList({media->filePath("clip.mp3"), media->filePath("sub/second.mp3"),
                           media->filePath("third.wma")}));
    EXPECT_TRUE(player->message().isEmpty());
}

// The line over the control strip names what plays from its start until it ends or stops: a
// playlist's item with the playlist's name, and nothing for a file that never starts.
TEST_F(PlayerTest, TheLineOverTheStripNamesWhatPlays)
{
    QStringList named;
    connect(player, &Player::started, [&] { named << player->nowPlayingText(); });
    const QString list = media->makePlaylist("named.asx", {"clip.mp3", "clip.au"});

    player->setFileName(list);
    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_EQ(named, QStringList({QStringLiteral("再生中: clip.mp3（named.asx）"),
                                  QStringLiteral("再生中: clip.au（named.asx）")}));
    EXPECT_TRUE(player->nowPlayingText().isEmpty()) << "gone at the end";

    player->setFileName(media->filePath("clip.avi"));
    ASSERT_TRUE(starts->wait(scaled(kEndTimeoutMs)));
    EXPECT_EQ(player->nowPlayingText(), QStringLiteral("再生中: clip.avi"));
    player->stop();
    EXPECT_TRUE(player->nowPlayingText().isEmpty()) << "gone at a stop";

    const QString broken = media->writeFile("named-broken.mpg", TestMediaFolder::noise(50000));
    player->setFileName(broken);
    EXPECT_NE(waitForEnd(), 0);
    EXPECT_TRUE(player->nowPlayingText().isEmpty());
    EXPECT_EQ(named.size(), 3);
}

// A file name is bytes, and not always UTF-8: a folder listing finds such a file and the
// player plays it under the same name.
TEST_F(PlayerTest, FileWhoseNameIsNotUtf8IsListedAndPlays)
{
    const QString folder = media->filePath("bytes");
    ASSERT_TRUE(QDir(media->path()).mkpath("bytes"));
    const QByteArray nameBytes = "\xe6\x9b\xb2-\xff.mp3"; // "曲-", then a byte that is not UTF-8
    const QByteArray pathBytes = localPathBytes(folder) + '/' + nameBytes;
    const QString made = media->make("mp3", "bytes/made");
    ASSERT_EQ(::rename(QFile::encodeName(made).constData(), pathBytes.constData()), 0);

    FileList file1;
    file1.setPath(folder);
    ASSERT_EQ(file1.ListCount(), 1);
    const QString name = file1.List(0);
    EXPECT_EQ(localPathBytes(name), nameBytes);
    EXPECT_TRUE(name.startsWith(QStringLiteral("曲-")));

    const QString path = file1.Path() + QLatin1Char('/') + name;
    player->setFileName(path);

    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_EQ(starts->count(), 1);
    EXPECT_EQ(itemsPlayed, QStringList({path})) << "the engine played that very file";
    EXPECT_TRUE(player->message().isEmpty());
}

TEST_F(PlayerTest, NextFileThenPlayStartsItOnce)
{
    // Next and previous send the file and then a play request while it is starting.
    player->setFileName(media->filePath("clip.wma"));
    player->play();
    player->play();

    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_EQ(starts->count(), 1);
    EXPECT_EQ(ends->count(), 1);
}

TEST_F(PlayerTest, StopThenPlayStartsAgainFromTheBeginning)
{
    player->setFileName(media->filePath("clip.avi"));
    ASSERT_TRUE(starts->wait(scaled(kEndTimeoutMs)));

    player->stop();
    EXPECT_FALSE(player->hasPicture());
    EXPECT_EQ(player->fileName(), media->filePath("clip.avi")) << "stop keeps the file";
    player->stop(); // a second stop is quiet

    player->play();
    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_EQ(ends->count(), 1) << "the stopped run reports no end";
    EXPECT_EQ(starts->count(), 2);
}

TEST_F(PlayerTest, PlayAfterTheEndPlaysTheFileAgain)
{
    player->setFileName(media->filePath("clip.mp3"));
    ASSERT_EQ(waitForEnd(), 0);

    player->play();

    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_EQ(starts->count(), 2);
}

TEST_F(PlayerTest, CloseUnloadsAndReportsNoEnd)
{
    player->setFileName(media->filePath("clip.avi"));
    ASSERT_TRUE(starts->wait(scaled(kEndTimeoutMs)));

    player->close();

    EXPECT_TRUE(player->fileName().isEmpty());
    EXPECT_FALSE(player->hasPicture());
    player->play();    // nothing loaded: quiet
    QTest::qWait(600); // longer than the clip: a stray end would have arrived by now
    EXPECT_EQ(ends->count(), 0);
    EXPECT_EQ(starts->count(), 1);
}

TEST_F(PlayerTest, RequestsWithNoFileAreQuiet)
{
    EXPECT_NO_THROW(player->play());
    EXPECT_NO_THROW(player->stop());
    EXPECT_NO_THROW(player->close());
    EXPECT_NO_THROW(player->setFileName(QString()));
    QCoreApplication::processEvents();
    EXPECT_EQ(ends->count(), 0);
    EXPECT_EQ(starts->count(), 0);
    EXPECT_TRUE(player->message().isEmpty());
}

TEST_F(PlayerTest, EmptyPathUnloadsAFailedFile)
{
    player->setFileName(media->filePath("gone.mp3"));
    player->setFileName(QString());
    QCoreApplication::processEvents();

    EXPECT_EQ(ends->count(), 0) << "the unloaded file's failure is not reported";
    EXPECT_TRUE(player->message().isEmpty());
    EXPECT_TRUE(player->fileName().isEmpty());
}

TEST_F(PlayerTest, DisplaySizeKeepsTheValueAndRejectsOthers)
{
    QSignalSpy fullScreen(player, &Player::fullScreenChanged);
    EXPECT_EQ(player->displaySize(), DisplaySize::Default);

    player->setDisplaySize(DisplaySize::Double);
    player->setDisplaySize(DisplaySize::Half);
    EXPECT_EQ(player->displaySize(), DisplaySize::Half);
    EXPECT_EQ(fullScreen.count(), 0);

    EXPECT_THROW(player->setDisplaySize(static_cast<DisplaySize>(4)), PlatformError);
    EXPECT_THROW(player->setDisplaySize(static_cast<DisplaySize>(-1)), PlatformError);
    EXPECT_EQ(player->displaySize(), DisplaySize::Half) << "a rejected value changes nothing";

    auto *strip = parts->area()->findChild<QWidget *>("controlStrip");
    player->setDisplaySize(DisplaySize::FullScreen);
    EXPECT_TRUE(strip->isHidden()) << "full screen shows the picture alone";
    player->setDisplaySize(DisplaySize::FullScreen);
    player->setDisplaySize(DisplaySize::Default);
    EXPECT_FALSE(strip->isHidden());
    ASSERT_EQ(fullScreen.count(), 2) << "entering and leaving, once each";
    EXPECT_TRUE(fullScreen.at(0).at(0).toBool());
    EXPECT_FALSE(fullScreen.at(1).at(0).toBool());
    EXPECT_EQ(player->displaySize(), DisplaySize::Default);
}

TEST_F(PlayerTest, DisplaySizeHoldsWhilePlaying)
{
    player->setDisplaySize(DisplaySize::Double);
    player->setFileName(media->filePath("clip.avi"));
    ASSERT_TRUE(starts->wait(scaled(kEndTimeoutMs)));
    player->setDisplaySize(DisplaySize::FullScreen);
    EXPECT_EQ(player->displaySize(), DisplaySize::FullScreen);
    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_EQ(player->displaySize(), DisplaySize::FullScreen);
}

TEST_F(PlayerTest, ControlStripNamesEveryControlAndKeepsTheVolume)
{
    auto *volume = parts->area()->findChild<QAbstractSlider *>("volumeSlider");
    auto *position = parts->area()->findChild<QAbstractSlider *>("positionSlider");
    auto *mute = parts->area()->findChild<QToolButton *>("muteButton");
    auto *time = parts->area()->findChild<QLabel *>("timeLabel");
    ASSERT_TRUE(volume && position && mute && time);
    for (QWidget *w : {static_cast<QWidget *>(volume), static_cast<QWidget *>(position),
                       static_cast<QWidget *>(mute), static_cast<QWidget *>(time)})
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();

    volume->setValue(40);
    mute->click();
    player->setFileName(media->filePath("clip.mp3"));
    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_EQ(volume->value(), 40);
    EXPECT_TRUE(mute->isChecked());
    EXPECT_EQ(time->text(), QStringLiteral("0:00 / 0:00")) << "the strip resets at the end";
}

TEST_F(PlayerTest, PauseHoldsTheClockAndPlayPlaysOnWhileStopStaysAStop)
{
    // Video plays in real time even headless: long enough to pause in the middle.
    const QString film = media->make("avi", "pausing", 3.0);
    parts->area()->resize(480, 360);
    parts->area()->show();
    auto *button = parts->area()->findChild<QToolButton *>("playPauseButton");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled()) << "nothing to play yet";
    QSignalSpy paused(player, &Player::pausedChanged);

    player->setFileName(film);
    ASSERT_TRUE(starts->wait(scaled(kEndTimeoutMs)));
    ASSERT_TRUE(waitUntil([&] { return player->positionMs() > 200; }, 3000));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("一時停止"));

    button->click();
    EXPECT_TRUE(player->isPaused());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("再生"));
    // The engine takes a moment to stand still: until its clock has held for longer than the
    // quarter second in which it moves on while playing.
    qint64 held = -1;
    QElapsedTimer heldFor;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (player->positionMs() != held) {
                held = player->positionMs();
                heldFor.start();
            }
            return heldFor.elapsed() >= 400;
        },
        3000));
    QTest::qWait(500); // a span in which a running clock would have moved on twice
    EXPECT_LE(player->positionMs() - held, 40) << "the clock stands while paused";
    EXPECT_EQ(ends->count(), 0);

    // 再生 on a paused file plays on from where it stands; it does not start it again.
    player->play();
    EXPECT_FALSE(player->isPaused());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("一時停止"));
    EXPECT_TRUE(waitUntil([&] { return player->positionMs() > held + 300; }, 3000));
    EXPECT_EQ(starts->count(), 1);

    // Stop while paused is a stop: the next play starts from the beginning.
    button->click();
    ASSERT_TRUE(player->isPaused());
    player->stop();
    EXPECT_FALSE(player->isPaused());
    EXPECT_FALSE(player->isRunning());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("再生"));
    EXPECT_TRUE(button->isEnabled()) << "the file is still loaded";
    button->click();
    ASSERT_TRUE(waitUntil([&] { return starts->count() == 2; }, kEndTimeoutMs));
    EXPECT_LT(player->positionMs(), held);
    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_EQ(paused.count(), 3) << "paused, played on, paused; the stop ended the last pause";
}

TEST_F(PlayerTest, AClickOnThePositionSliderSeeksToThatPoint)
{
    const QString film = media->make("avi", "seeking", 4.0);
    parts->area()->resize(640, 360);
    parts->area()->show();
    auto *slider = parts->area()->findChild<QAbstractSlider *>("positionSlider");
    ASSERT_TRUE(slider);
    QSignalSpy seeked(player, &Player::seeked);

    player->setFileName(film);
    ASSERT_TRUE(waitUntil([&] { return slider->isEnabled() && player->lengthMs() > 0; }, 5000));
    ASSERT_LT(player->positionMs(), 1500);
    QTest::mouseClick(slider, Qt::LeftButton, {},
                      QPoint(slider->width() * 3 / 4, slider->height() / 2));

    ASSERT_EQ(seeked.count(), 1);
    EXPECT_NEAR(seeked.at(0).at(0).toLongLong(), 3000, 300);
    EXPECT_TRUE(waitUntil([&] { return player->positionMs() >= 2700; }, 2000))
        << "plays at " << player->positionMs();
    EXPECT_EQ(waitForEnd(), 0);
    EXPECT_EQ(starts->count(), 1);
}

TEST(PlayerPlacement, ControlStripStaysWithinTheVisiblePartOfTheParent)
{
    QWidget window;
    window.resize(400, 300);
    VlcPlayerAssembly parts(VlcPlayerAssembly::Options{.headless = true}, &window);
    VideoArea &inWindow = *parts.area();
    window.show();
    auto *strip = inWindow.findChild<QWidget *>("controlStrip");
    ASSERT_TRUE(strip);

    // The window's layout runs the player 60 px past the window's bottom edge.
    inWindow.setGeometry(10, 100, 300, 260);
    QCoreApplication::processEvents();
    EXPECT_EQ(inWindow.mapTo(&window, strip->geometry().bottomLeft()).y(), window.height() - 1);

    // Once the window grows to hold it, the strip goes back to the player's bottom.
    window.resize(400, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->geometry().bottom(), inWindow.height() - 1);
}

} // namespace
