/*
 * Checks MprisPlayer's own rules against a FakePlaybackControl window, with no bus in between.
 * Each test sets fields on the window (state, entries, length, position, tags, refusals) and reads
 * the player's answers, checking return values and the operations the window recorded in calls.
 * Times go in as milliseconds on the window and come out in microseconds from the player.
 * refresh() compares the window with what the player last reported and names only what changed, so
 * several tests depend on that snapshot lasting between calls.
 */
#include <sys/stat.h>

#include <cmath>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "desktop/mpris_player.h"
#include "desktop_fakes.h"

namespace {

using Status = PlaybackControlPort::Status;

// The player is given the window, so window is declared first and outlives it.
class MprisRules : public testing::Test {
protected:
    FakePlaybackControl window;
    MprisPlayer player{window};
};

// These four are forwarded even with nothing loaded.
TEST_F(MprisRules, ButtonRequestsReachTheirButtonsWhatever)
{
    player.play();
    player.stop();
    player.next();
    player.previous();
    EXPECT_EQ(window.calls, (QStringList{"play", "stop", "next", "previous"}));
}

// The status set before both calls, and the operations each method should record.
struct PauseCase {
    Status status;
    QStringList pause;     // what Pause does
    QStringList playPause; // what PlayPause does
};

class MprisPause : public testing::TestWithParam<PauseCase> {};

TEST_P(MprisPause, PauseOnlyPausesWhatPlaysAndPlayPauseStartsWhatIsStopped)
{
    const PauseCase &c = GetParam();
    FakePlaybackControl window;
    window.playing(QStringLiteral("/m/a.mp3"), 1, 1, 1000);
    window.state = c.status;
    MprisPlayer player(window);
    player.pause();
    EXPECT_EQ(window.calls, c.pause);
    // Cleared between the two calls so each list holds only that method's operations.
    window.calls.clear();
    player.playPause();
    EXPECT_EQ(window.calls, c.playPause);
}

// Pause is passed on only from Playing; PlayPause always is.
INSTANTIATE_TEST_SUITE_P(Statuses, MprisPause,
                         // Whether PlayPause starts or pauses is the player's own rule.
                         testing::Values(PauseCase{Status::Playing, {"pause"}, {"playPause"}},
                                         PauseCase{Status::Paused, {}, {"playPause"}},
                                         PauseCase{Status::Stopped, {}, {"playPause"}}));

TEST_F(MprisRules, StatusAndMetadataFollowTheLoadedFile)
{
    // Before anything is loaded: the kNoTrack id, empty title and URL, length 0, and no play,
    // pause or next.
    EXPECT_EQ(player.playbackStatus(), QStringLiteral("Stopped"));
    EXPECT_EQ(player.track(), (MprisPlayer::Track{MprisPlayer::kNoTrack, {}, {}, 0}));
    EXPECT_FALSE(player.canPlay());
    EXPECT_FALSE(player.canPause());
    EXPECT_FALSE(player.canGoNext());

    // Entry 3 of 4, 2500 ms long: id Track/3, the file name as title, a percent-encoded URL and a
    // length of 2500000 µs.
    window.playing(QStringLiteral("/m/旅 行/a b.mp3"), 3, 4, 2500);
    EXPECT_EQ(player.playbackStatus(), QStringLiteral("Playing"));
    EXPECT_EQ(player.track(),
              (MprisPlayer::Track{"/org/korvel/Korvel/Track/3", "a b.mp3",
                                  "file:///m/%E6%97%85%20%E8%A1%8C/a%20b.mp3", 2500000}));
    window.state = Status::Paused;
    EXPECT_EQ(player.playbackStatus(), QStringLiteral("Paused"));
    // Paused allows both Play and Pause.
    EXPECT_TRUE(player.canPlay());
    EXPECT_TRUE(player.canPause());
    window.length = 0; // not known yet
    // An unknown length reads as 0.
    EXPECT_EQ(player.track().length, 0);
}

// Artists a file keeps apart are entries of their own in xesam:artist.
TEST_F(MprisRules, EachArtistIsAnEntryOfItsOwn)
{
    const QString ann = QStringLiteral("山田 花子");
    const QString bob = QStringLiteral("Bob");
    // The joined artist tag, the separate artist list the file keeps, and what xesam:artist should
    // hold: a separate list wins, a lone joined text stays one unsplit entry, and with neither the
    // list is empty.
    const struct {
        QString joined;
        QStringList apart;
        QStringList expected;
    } cases[] = {
        {ann + QStringLiteral(" / ") + bob, {ann, bob}, {ann, bob}},
        {ann + QStringLiteral(" / ") + bob, {}, {ann + QStringLiteral(" / ") + bob}},
        {{}, {}, {}},
    };
    window.playing(QStringLiteral("/m/01.flac"), 1, 1, 1000);
    for (const auto &c : cases) {
        // Every tag is reset so one case's values do not carry into the next.
        window.tagged = {};
        window.tagged.artist = c.joined;
        window.tagged.artists = c.apart;
        EXPECT_EQ(player.track().artist, c.expected) << c.joined.toStdString();
    }
}

// Permission bits of a path, setuid, setgid and sticky included, or 0 when stat fails, so a
// missing path never matches 0600 or 0700.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(MprisCover, TheCoverIsAPrivateFileOfTheRunTimeFolderGoneWithItsTrackAndAtExit)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The test does not create this folder; the checks below expect the player to make it with
    // mode 0700 and remove it.
    const QString folder = runtime.filePath(QStringLiteral("korvel"));
    const QByteArray jpeg("\xff\xd8\xff\xe0 first");
    const QByteArray png("\x89PNG\r\n\x1a\n second");
    FakePlaybackControl window;
    window.playing(QStringLiteral("/m/01.mp3"), 1, 2, 1000);
    window.tagged = {QStringLiteral("一"), QStringLiteral("山田"), QStringLiteral("夜景"), jpeg,
                     QStringLiteral("image/jpeg")};
    QString first;
    {
        // The scope ends the player before the final checks on what it leaves behind.
        MprisPlayer player(window, folder);
        const MprisPlayer::Track track = player.track();
        EXPECT_EQ(track.title, QStringLiteral("一"));
        EXPECT_EQ(track.artist, QStringList{QStringLiteral("山田")});
        EXPECT_EQ(track.album, QStringLiteral("夜景"));
        first = QUrl(track.artUrl).toLocalFile();
        EXPECT_EQ(QFileInfo(first).absolutePath(), folder);
        QFile file(first);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), jpeg);
        EXPECT_EQ(modeOf(first), 0600);
        EXPECT_EQ(modeOf(folder), 0700);
        // Asking again with the same cover must not write a new file.
        EXPECT_EQ(player.track().artUrl, track.artUrl) << "the same picture keeps its file";

        // The next track: its own picture, the last one's file gone.
        window.playing(QStringLiteral("/m/02.mp3"), 2, 2, 1000);
        window.tagged.cover = png;
        window.tagged.coverType = QStringLiteral("image/png");
        const QString second = QUrl(player.track().artUrl).toLocalFile();
        EXPECT_NE(second, first);
        EXPECT_TRUE(second.endsWith(QStringLiteral(".png")));
        EXPECT_FALSE(QFile::exists(first));
        EXPECT_TRUE(QFile::exists(second));

        // A track without a picture has no address, and no file is left.
        window.tagged = {};
        EXPECT_TRUE(player.track().artUrl.isEmpty());
        EXPECT_FALSE(QFile::exists(second));

        // A cover again, so a file exists for the exit checks below.
        window.tagged.cover = jpeg;
        first = QUrl(player.track().artUrl).toLocalFile();
        EXPECT_TRUE(QFile::exists(first));
    }
    // At exit: neither the picture nor our folder stays.
    EXPECT_FALSE(QFile::exists(first));
    // Destroying the player removed both the last picture and its folder while the temporary dir
    // itself still exists.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Next and previous wrap round as the buttons do; previous needs another entry to go to.
TEST_F(MprisRules, NextAndPreviousCanGoWhereTheButtonsGo)
{
    // Entry counts 0, 1 and 2: with one entry next wraps round to it, but previous needs a second.
    for (const auto &[count, next, previous] :
         {std::tuple{0, false, false}, {1, true, false}, {2, true, true}}) {
        window.entries = count;
        EXPECT_EQ(player.canGoNext(), next) << count;
        EXPECT_EQ(player.canGoPrevious(), previous) << count;
    }
}

// An offset in microseconds, the position seek() should return or none, and the operations the
// window should record.
struct SeekCase {
    const char *name;
    qint64 offsetUs;
    std::optional<qint64> seeked;
    QStringList calls;
};

class MprisSeek : public testing::TestWithParam<SeekCase> {};

TEST_P(MprisSeek, MovesWithinTheTrackOrOnToTheNext)
{
    const SeekCase &c = GetParam();
    FakePlaybackControl window;
    // Entry 1 of 2, 10000 ms long, at 4000 ms.
    window.playing(QStringLiteral("/m/a.mp3"), 1, 2, 10000);
    window.position = 4000;
    MprisPlayer player(window);
    EXPECT_EQ(player.seek(c.offsetUs), c.seeked);
    EXPECT_EQ(window.calls, c.calls);
}

// From 4000 ms: +2500 gives 6500, -1000 gives 3000, -9000 would be -5000 and is clamped to 0, and
// +7000 gives 11000, past the 10000 ms length, so next is pressed and no position returned.
INSTANTIATE_TEST_SUITE_P(
    Offsets, MprisSeek,
    testing::Values(SeekCase{"Forward", 2500000, 6500000, {"seek:6500"}},
                    SeekCase{"Back", -1000000, 3000000, {"seek:3000"}},
                    SeekCase{"BeforeTheStartGoesToTheStart", -9000000, 0, {"seek:0"}},
                    SeekCase{"PastTheEndActsAsNext", 7000000, std::nullopt, {"next"}}),
    [](const testing::TestParamInfo<SeekCase> &info) { return info.param.name; });

TEST_F(MprisRules, NothingMovesWhenTheTrackCannotSeek)
{
    // Length 0 and not seekable: neither seek nor setPosition, even to 0 of the current track,
    // reaches the window.
    window.playing(QStringLiteral("/m/a.mp3"), 1, 1, 0);
    window.seekable = false;
    EXPECT_EQ(player.seek(1000000), std::nullopt);
    EXPECT_EQ(player.setPosition(player.track().trackId, 0), std::nullopt);
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(MprisRules, SetPositionOnlyForTheCurrentTrackAndWithinIt)
{
    window.playing(QStringLiteral("/m/a.mp3"), 2, 2, 10000);
    const QString id = player.track().trackId;
    // Rejected: another entry's id, a negative time, and 10000001 µs, just past the 10000 ms
    // length; none reaches the window.
    EXPECT_EQ(player.setPosition(QStringLiteral("/org/korvel/Korvel/Track/1"), 1000000),
              std::nullopt);
    EXPECT_EQ(player.setPosition(id, -1), std::nullopt);
    EXPECT_EQ(player.setPosition(id, 10000001), std::nullopt);
    EXPECT_TRUE(window.calls.isEmpty());
    // A valid time goes to the window in milliseconds and is returned in microseconds.
    EXPECT_EQ(player.setPosition(id, 7000000), 7000000);
    EXPECT_EQ(window.calls, QStringList{"seek:7000"});
}

// MPRIS's 0.0..1.0 is the player's 0..100; louder than full and below silence are clamped.
TEST_F(MprisRules, VolumeIsThePlayersBothWays)
{
    // The value written, the level the window should get, and what volume() reads back: levels are
    // whole numbers, so 0.333 becomes 33 and reads 0.33, 0.996 rounds to 100, and values outside
    // 0..1 are clamped.
    const struct {
        double set;
        int level;
        double read;
    } cases[] = {{0.5, 50, 0.5},  {0.0, 0, 0.0},  {1.0, 100, 1.0},  {0.333, 33, 0.33},
                 {1.7, 100, 1.0}, {-0.2, 0, 0.0}, {0.996, 100, 1.0}};
    for (const auto &c : cases) {
        player.setVolume(c.set);
        EXPECT_EQ(window.level, c.level) << c.set;
        EXPECT_DOUBLE_EQ(player.volume(), c.read) << c.set;
    }
    const qsizetype before = window.calls.size();
    // NaN is dropped without calling the window.
    player.setVolume(std::nan(""));
    EXPECT_EQ(window.calls.size(), before) << "no number, no change";

    // A change made in the window (its strip, the keys) is told.
    player.refresh();
    window.level = 40;
    // 40 reads as 0.4 and is named once; the refresh after it names nothing.
    EXPECT_EQ(player.refresh(), QStringList{"Volume"});
    EXPECT_DOUBLE_EQ(player.volume(), 0.4);
    EXPECT_TRUE(player.refresh().isEmpty());
}

TEST_F(MprisRules, RefreshNamesWhatChangedOnce)
{
    // A fresh player has nothing to tell; after that each refresh names what differs from the one
    // before.
    EXPECT_TRUE(player.refresh().isEmpty());
    window.entries = 1;
    // One entry makes CanGoNext true.
    EXPECT_EQ(player.refresh(), QStringList{"CanGoNext"});
    window.playing(QStringLiteral("/m/a.mp3"), 1, 2, 0);
    // Loading a track changes the status, the metadata and the other abilities; CanGoNext was
    // already true.
    EXPECT_EQ(player.refresh(), (QStringList{"PlaybackStatus", "Metadata", "CanGoPrevious",
                                             "CanPlay", "CanPause", "CanSeek"}));
    window.position = 900; // the position alone is no change to tell
    EXPECT_TRUE(player.refresh().isEmpty());
    window.length = 3000; // the length became known
    EXPECT_EQ(player.refresh(), QStringList{"Metadata"});
    // The engine refining the length by a little is no news; small steps that add up are.
    for (qint64 length : {3004, 3300, 3700}) {
        window.length = length;
        EXPECT_TRUE(player.refresh().isEmpty()) << length;
    }
    window.length = 4001;
    EXPECT_EQ(player.refresh(), QStringList{"Metadata"});
    // Pausing changes only the status.
    window.state = Status::Paused;
    EXPECT_EQ(player.refresh(), QStringList{"PlaybackStatus"});
    EXPECT_TRUE(player.refresh().isEmpty());
}

TEST_F(MprisRules, ATrackOpenedOverAndOverIsNotAnnouncedForEachOpening)
{
    // Each reopen of the same item (and each lap of endless play over one entry) has it
    // without a length until the engine tells it again.
    window.playing(QStringLiteral("/m/a.mp3"), 1, 1, 0);
    EXPECT_TRUE(player.refresh().contains(QStringLiteral("Metadata")));
    window.length = 3000;
    EXPECT_EQ(player.refresh(), QStringList{"Metadata"});
    // Alternating 0 and 3000 for the same track, as each reopening would, is never told again once
    // its length has been.
    for (int i = 0; i < 100; ++i) {
        window.length = i % 2 == 0 ? 0 : 3000;
        EXPECT_TRUE(player.refresh().isEmpty()) << i;
    }
    // Another track is told, with or without its length.
    window.playing(QStringLiteral("/m/b.mp3"), 2, 2, 0);
    EXPECT_TRUE(player.refresh().contains(QStringLiteral("Metadata")));
    window.length = 5000;
    EXPECT_EQ(player.refresh(), QStringList{"Metadata"});
}

// Which addresses are taken is the rule of every way in (outside_items_test); OpenUri hands
// the address on as it came and answers with what the window refused.
TEST_F(MprisRules, OpenUriHandsTheAddressToTheWindowAndReturnsWhatItRefused)
{
    // The refused address comes back as it was given, with its reason, and both addresses still
    // reach the window.
    EXPECT_FALSE(player.openUri(QStringLiteral("file:///m/%E6%97%85.mp3")).firstRefused);
    window.refuse = Refusal::OtherScheme;
    const HandedIn refused = player.openUri(QStringLiteral("http://example.com/a.mp3"));
    ASSERT_TRUE(refused.firstRefused);
    EXPECT_EQ(*refused.firstRefused,
              (RefusedItem{QStringLiteral("http://example.com/a.mp3"), Refusal::OtherScheme}));
    EXPECT_EQ(window.calls,
              (QStringList{"open:file:///m/%E6%97%85.mp3", "open:http://example.com/a.mp3"}));
}

} // namespace
