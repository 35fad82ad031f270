// What a user can throw at the player: empty, cut short and random files of every listed
// type, and files that go away or change while they play. The real engine (headless) plays
// them in endless play as the main window wires it: every unplayable entry must end with a
// failed result and a message, the next entry must play, and the playlist stays as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "playlist/module1.h"
#include "support/fakes.h"
#include "support/test_media.h"
#include "support/widget_probes.h"
#include "support/qt_print.h"

namespace {

/// A playlist played by the real engine, moving on by itself at each end of stream.
class BadMedia : public testing::Test {
protected:
    struct End {
        QString file; // file name of what ended
        int result;
        QString message; // in the player area when it ended
    };

    static void SetUpTestSuite()
    {
        if (!media) {
            media = new TestMediaFolder;
            for (const QString &ext : TestMediaFolder::mediaExtensions())
                media->make(ext);
            media->make(QStringLiteral("au"), QStringLiteral("good"), 0.2);
        }
    }

    void SetUp() override
    {
        parts = std::make_unique<VlcPlayerAssembly>(VlcPlayerAssembly::Options{.headless = true});
        player = &parts->player();
        module1 = std::make_unique<Module1>(list, *player);
        list.module1 = module1.get();
        QObject::connect(player, &Player::endOfStream, [this](int result) {
            ends.push_back({QFileInfo(player->fileName()).fileName(), result, player->message()});
            module1->mediaEnded(result);
        });
        QObject::connect(player, &Player::started,
                         [this] { started << QFileInfo(player->nowPlaying()).fileName(); });
    }

    /// Adds paths, starts the first and checks the playlist holds them as given.
    void playAll(const QStringList &paths)
    {
        for (const QString &p : paths)
            ASSERT_TRUE(module1->ListAddFile(p));
        list.selected = 0;
        module1->listDoubleClick();
        entriesBefore = entries();
    }

    QStringList entries() const
    {
        QStringList out;
        for (int i = 1; i <= module1->fileCount(); ++i)
            out << module1->entry(i);
        return out;
    }

    /// The playlist and its rows are as they were when play began.
    void expectPlaylistKept()
    {
        EXPECT_EQ(entries(), entriesBefore);
        ASSERT_EQ(list.rows.size(), entriesBefore.size());
        for (int r = 0; r < list.rows.size(); ++r)
            EXPECT_EQ(list.rows[r], QStringLiteral("%1  %2").arg(r + 1).arg(
                                        QFileInfo(entriesBefore[r]).fileName()));
    }

    static TestMediaFolder *media;
    FakeListBox list;
    std::unique_ptr<VlcPlayerAssembly> parts;
    Player *player = nullptr;
    std::unique_ptr<Module1> module1;
    std::vector<End> ends;
    QStringList started;
    QStringList entriesBefore;
};

TestMediaFolder *BadMedia::media = nullptr;

QByteArray head(const QString &path, qint64 bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

enum class Damage { Empty, Truncated, Random };

struct DamageCase {
    std::string ext;
    Damage damage;
    /// Set while the engine still takes this case for media: why the case waits.
    const char *pending = nullptr;
};

std::ostream &operator<<(std::ostream &os, const DamageCase &c)
{
    static const char *names[] = {"Empty", "Truncated", "Random"};
    return os << names[int(c.damage)] << '_' << c.ext;
}

class DamagedFile : public BadMedia, public testing::WithParamInterface<DamageCase> {};

// Empty and random files of every type cannot play: the entry ends with a failed result and
// says why in the player area, and endless play goes on to the good file after it. A file
// cut short may still hold something to play; either way it ends once, says why exactly
// when it failed, and the next entry plays.
TEST_P(DamagedFile, EndsOnceAndTheNextEntryPlays)
{
    const DamageCase &c = GetParam();
    if (c.pending)
        GTEST_SKIP() << c.pending;
    const QString ext = QString::fromStdString(c.ext);
    const QString name = QStringLiteral("damaged.") + ext;
    const QString whole = media->filePath(QStringLiteral("clip.") + ext);
    switch (c.damage) {
    case Damage::Empty:
        media->writeFile(name, {});
        break;
    case Damage::Truncated:
        media->writeFile(name, head(whole, QFileInfo(whole).size() / 3));
        break;
    case Damage::Random:
        media->writeFile(name, TestMediaFolder::noise(100000));
        break;
    }

    playAll({media->filePath(name), media->filePath(QStringLiteral("good.au"))});

    ASSERT_TRUE(waitUntil([this] { return started.contains(QStringLiteral("good.au")); }, 15000))
        << "ends: " << ends.size();
    ASSERT_GE(ends.size(), 1u);
    const End &end = ends.front();
    EXPECT_EQ(end.file, name);
    if (c.damage == Damage::Truncated) {
        EXPECT_EQ(end.result == 0, end.message.isEmpty())
            << "result " << end.result << ", message " << end.message.toStdString();
    } else {
        EXPECT_NE(end.result, 0) << "taken as played";
        EXPECT_TRUE(end.message.startsWith(QStringLiteral("再生できません: ") + name))
            << end.message.toStdString();
    }
    // Noise in which the engine finds a stream starts before it is found to hold nothing.
    if (end.result == 0)
        EXPECT_EQ(started.count(name), 1);
    else
        EXPECT_LE(started.count(name), 1);
    expectPlaylistKept();
    EXPECT_TRUE(answers());
}

std::vector<DamageCase> damageCases()
{
    std::vector<DamageCase> out;
    for (const QString &ext : TestMediaFolder::mediaExtensions()) {
        const std::string e = ext.toStdString();
        out.push_back({e, Damage::Empty});
        out.push_back({e, Damage::Truncated});
        out.push_back({e, Damage::Random});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryType, DamagedFile, testing::ValuesIn(damageCases()),
                         [](const auto &info) {
                             std::ostringstream os;
                             os << info.param;
                             return os.str();
                         });

// Files that go away or change under the engine while they play.
struct ChangeCase {
    const char *name;
    const char *ext;
    std::function<void(const QString &path)> change;
};

class ChangedWhilePlaying : public BadMedia, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedWhilePlaying, EndsOnceAndTheNextEntryPlays)
{
    const ChangeCase &c = GetParam();
    const QString ext = QString::fromLatin1(c.ext);
    // Video plays in real time, long enough to be changed halfway.
    const QString path = media->make(ext, QStringLiteral("changing"), 2.0);
    playAll({path, media->filePath(QStringLiteral("good.au"))});
    const QString name = QFileInfo(path).fileName();
    ASSERT_TRUE(waitUntil([&] { return started.contains(name); }, 15000));
    QTest::qWait(300);

    c.change(path);

    ASSERT_TRUE(waitUntil([this] { return started.contains(QStringLiteral("good.au")); }, 15000))
        << "ends: " << ends.size();
    ASSERT_GE(ends.size(), 1u);
    EXPECT_EQ(ends.front().file, name);
    EXPECT_EQ(ends.front().result == 0, ends.front().message.isEmpty())
        << ends.front().message.toStdString();
    expectPlaylistKept();
    EXPECT_TRUE(answers());
}

void replaceWith(const QString &path, const QByteArray &bytes)
{
    // A new file renamed over the old name, as editors and downloads do.
    const QString temp = path + QStringLiteral(".new");
    QFile f(temp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChangedWhilePlaying,
    testing::Values(ChangeCase{"DeletedVideo", "mpg", [](const QString &p) { QFile::remove(p); }},
                    ChangeCase{"DeletedAvi", "avi", [](const QString &p) { QFile::remove(p); }},
                    ChangeCase{
                        "ReplacedByNoise", "mpg",
                        [](const QString &p) { replaceWith(p, TestMediaFolder::noise(50000)); }},
                    ChangeCase{"TruncatedInPlace", "avi",
                               [](const QString &p) {
                                   ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), 1000), 0);
                               }},
                    ChangeCase{"OverwrittenInPlace", "mov",
                               [](const QString &p) {
                                   QFile f(p);
                                   ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                                   f.seek(f.size() / 2);
                                   f.write(TestMediaFolder::noise(int(f.size() / 2)));
                               }}),
    [](const auto &info) { return std::string(info.param.name); });

// A named pipe and a folder named like media, and a file deleted after it was listed: each
// is passed over with a message, in a playlist that goes on playing.
TEST_F(BadMedia, PipesFoldersAndVanishedFilesArePassedOver)
{
    const QString pipe = media->filePath(QStringLiteral("stream.mp3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = media->filePath(QStringLiteral("album.wma"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString vanished = media->make(QStringLiteral("au"), QStringLiteral("vanished"), 0.2);

    // Taken when good.au starts: endless play goes round the list again once it has ended,
    // which a busy machine may let happen before the wait below looks.
    std::vector<End> endsBeforeGood;
    QStringList startsBeforeGood;
    QObject::connect(player, &Player::started, [&] {
        if (startsBeforeGood.isEmpty()) {
            endsBeforeGood = ends;
            startsBeforeGood = started;
        }
    });
    playAll({pipe, folder, vanished, media->filePath(QStringLiteral("good.au"))});
    QFile::remove(vanished);

    ASSERT_TRUE(waitUntil([this] { return started.contains(QStringLiteral("good.au")); }, 15000));
    ASSERT_EQ(endsBeforeGood.size(), 3u);
    for (const End &end : endsBeforeGood) {
        EXPECT_NE(end.result, 0) << end.file.toStdString();
        EXPECT_TRUE(end.message.startsWith(QStringLiteral("再生できません: ") + end.file))
            << end.message.toStdString();
    }
    EXPECT_EQ(startsBeforeGood, QStringList{QStringLiteral("good.au")});
    expectPlaylistKept();
    EXPECT_TRUE(answers());
}

} // namespace
