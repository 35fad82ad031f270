// The properties command against a real session bus (a private one, from dbus-run-session)
// with a file manager of our own, and our own window when no file manager answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "platform/local_path.h"
#include "playback/vlc/vlc_media_probe.h"
#include "shell/properties_command.h"
#include "shell/qt/dbus_file_manager.h"
#include "shell/qt/properties_window.h"
#include "shell_fakes.h"
#include "support/fakes.h"
#include "support/wait.h"

namespace {

// Well-known bus name and object path of the freedesktop FileManager1 interface, under which the
// fake registers itself.
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

} // namespace

/// A file manager on its own bus connection, so that calls really travel through the bus.
class FakeFileManager1Service : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Accept answers normally, Refuse sends an error reply, and Silent delays the reply without
    // ever sending it, so the caller is left waiting.
    enum class Mode { Accept, Refuse, Silent };
    Mode mode = Mode::Accept;
    // One element per call holding the URIs it carried; startupIds holds the matching startup id
    // at the same index.
    QList<QStringList> received;
    QStringList startupIds;

public slots:
    // Exported as a bus method through ExportAllSlots; the call is recorded before replying, so
    // refused and unanswered calls are counted too.
    void ShowItemProperties(const QStringList &uris, const QString &startupId)
    {
        received << uris;
        startupIds << startupId;
        if (mode == Mode::Refuse)
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
        else if (mode == Mode::Silent)
            setDelayedReply(true); // and never answer
    }
};

namespace {

// True when some connection on the session bus owns the FileManager1 name.
bool busHasFileManager()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService);
}

// Members are built in declaration order, so command is built last from the playlist, file manager
// and window above it, and destroyed first.
class PropertiesOverBusTest : public testing::Test {
protected:
    // A connection of its own, named fake-fm, which TearDown closes by that name.
    QDBusConnection serviceBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-fm"));
    FakeFileManager1Service service;
    PlaylistFixture playlist;
    DBusFileManager fileManager{2000};
    FakePropertiesWindow window;
    PropertiesCommand command{playlist.module1, fileManager, window};

    void SetUp() override
    {
        // The test stops here unless a session bus is reachable.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus";
        // Exports every public slot, so ShowItemProperties can be called over the bus at kPath.
        ASSERT_TRUE(serviceBus.registerObject(kPath, &service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serviceBus.registerService(kService));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order and closes the named connection, so the next test can
        // connect and register again.
        serviceBus.unregisterService(kService);
        serviceBus.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-fm"));
    }
    // Appends the path as the last entry, selects its row and double-clicks it, which makes it the
    // current entry.
    void makeCurrent(const QString &path)
    {
        playlist.add({path});
        playlist.list.selected = playlist.module1.fileCount() - 1;
        playlist.module1.listDoubleClick();
    }
    // True once the fake has recorded at least count calls; false if the wait runs out first.
    bool waitForCalls(qsizetype count)
    {
        return waitUntil([&] { return service.received.size() >= count; }, 10000);
    }
};

// bytes is the local path as raw bytes; uri is the exact text the file manager must receive.
struct PathCase {
    const char *name;
    QByteArray bytes;
    const char *uri;
};

class PropertiesUriOverBusTest : public PropertiesOverBusTest,
                                 public testing::WithParamInterface<PathCase> {};

TEST_P(PropertiesUriOverBusTest, FileManagerReceivesExactUriBothWays)
{
    makeCurrent(pathFromLocalBytes(GetParam().bytes));
    // Menu and toolbar must both send the current entry's URI.
    command.fromMenu();
    command.fromToolbar();
    ASSERT_TRUE(waitForCalls(2));
    const QStringList expected{QString::fromLatin1(GetParam().uri)};
    EXPECT_EQ(service.received, (QList<QStringList>{expected, expected}));
    EXPECT_FALSE(service.startupIds.value(0).isEmpty());
    // Lets pending events run, so a fallback window opened after an accepted call would be
    // recorded before the check.
    QTest::qWait(0);
    EXPECT_TRUE(window.shown.isEmpty()) << "the file manager took it";
}

// Each byte outside the plain URI set is percent-encoded as it stands: a space becomes %20, a
// semicolon %3B, and multibyte or non-UTF-8 bytes are encoded byte by byte, so the URI carries the
// original bytes.
INSTANTIATE_TEST_SUITE_P(
    Paths, PropertiesUriOverBusTest,
    testing::Values(PathCase{"Spaces", "/my music/a b.mp3", "file:///my%20music/a%20b.mp3"},
                    PathCase{"QuotesAndSemicolon", "/m/it's \"x\";ls.mp3",
                             "file:///m/it%27s%20%22x%22%3Bls.mp3"},
                    PathCase{"LeadingDash", "/m/--help", "file:///m/--help"},
                    PathCase{"Japanese", "/m/\xe6\x9b\xb2 1.mp3", "file:///m/%E6%9B%B2%201.mp3"},
                    PathCase{"NotUtf8", "/m/caf\xe9\xff.mp3", "file:///m/caf%E9%FF.mp3"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PropertiesOverBusTest, NothingGoesOutWithoutCurrentEntry)
{
    // Added without a double-click, so there is no current entry and neither command may send
    // anything.
    playlist.add({QStringLiteral("/m/first.mp3")});
    command.fromMenu();
    command.fromToolbar();
    // Messages of one connection arrive in order: a stray call would come before this one.
    makeCurrent(QStringLiteral("/m/second.mp3"));
    command.fromMenu();
    ASSERT_TRUE(waitForCalls(1));
    QTest::qWait(0);
    EXPECT_EQ(service.received, (QList<QStringList>{{QStringLiteral("file:///m/second.mp3")}}));
}

TEST_F(PropertiesOverBusTest, RefusalOrSilenceFallsBackToOwnWindow)
{
    // A second file manager built with 300 instead of 2000, used for the Silent mode, where no
    // reply ever comes and the own window must still appear within the wait.
    DBusFileManager impatient(300);
    PropertiesCommand quick(playlist.module1, impatient, window);
    makeCurrent(QStringLiteral("/m/a.mp3"));
    service.mode = FakeFileManager1Service::Mode::Refuse;
    command.fromMenu();
    ASSERT_TRUE(waitUntil([&] { return window.shown.size() == 1; }, 10000));
    service.mode = FakeFileManager1Service::Mode::Silent;
    quick.fromToolbar();
    ASSERT_TRUE(waitUntil([&] { return window.shown.size() == 2; }, 10000));
    EXPECT_EQ(window.shown, QStringList(2, QStringLiteral("/m/a.mp3")));
    // Both requests reached the fake; each window came after its request, not instead of it.
    EXPECT_EQ(service.received.size(), 2);
}

// ---- Our own window, with no file manager on the bus -----------------------------------

QByteArray silentWav(int sampleRate, int seconds)
{
    // 16-bit mono uses two bytes per sample, so 8000 Hz for 2 s gives 32000 data bytes; with the
    // 44-byte header the file is 32044 bytes, the size the first window test expects.
    const quint32 dataSize = static_cast<quint32>(sampleRate * seconds * 2);
    QByteArray wav;
    // Writes the value little-endian, lowest byte first, as WAV requires.
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const auto u16 = [&](quint16 v) {
        wav += static_cast<char>(v & 0xff);
        wav += static_cast<char>(v >> 8);
    };
    wav += "RIFF";
    // RIFF chunk size: everything after its first 8 bytes, that is the 36 remaining header bytes
    // plus the data.
    u32(36 + dataSize);
    wav += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<quint32>(sampleRate));
    // Byte rate, then block align 2 and 16 bits per sample; 8000 samples of 16 bits make the 128
    // kbps the window is expected to show.
    u32(static_cast<quint32>(sampleRate * 2));
    u16(2);
    u16(16);
    wav += "data";
    u32(dataSize);
    // All-zero samples, which is silence.
    wav += QByteArray(static_cast<qsizetype>(dataSize), '\0');
    return wav;
}

// Returns the value of the first row with that label, or an empty string when there is none; the
// waits poll it until the background probe fills a row in.
QString valueOf(const QList<PropertyRow> &rows, const QString &label)
{
    for (const PropertyRow &row : rows) {
        if (row.label == label)
            return row.value;
    }
    return QString();
}

using namespace Qt::StringLiterals;

// The windows are children of mainWindow, which is how shownWindows finds them.
class OwnPropertiesWindowTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QWidget mainWindow;
    PlaylistFixture playlist;
    DBusFileManager fileManager;
    VlcProbeEngine probes;
    QtPropertiesWindows windows{&mainWindow, probes};
    PropertiesCommand command{playlist.module1, fileManager, windows};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Skips when a FileManager1 service is registered or can be started on demand, since it
        // would take the request and no own window would open.
        if (busHasFileManager() ||
            QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(
                kService))
            GTEST_SKIP() << "a file manager is on this bus";
    }
    // Qt does not list names that are not UTF-8, so QTemporaryDir would leave them behind.
    QList<QByteArray> written;
    void TearDown() override
    {
        // Removes each written file by its raw byte path, which also works for names that aren't
        // UTF-8.
        for (const QByteArray &path : written)
            std::remove(path.constData());
    }
    QString writeFile(const QByteArray &name, const QByteArray &bytes)
    {
        // The path is built from bytes so the name may hold bytes that aren't UTF-8;
        // pathFromLocalBytes turns it into a QString that keeps them.
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        written << path;
        FILE *f = std::fopen(path.constData(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
        std::fclose(f);
        return pathFromLocalBytes(path);
    }
    void makeCurrent(const QString &path)
    {
        playlist.add({path});
        playlist.list.selected = playlist.module1.fileCount() - 1;
        playlist.module1.listDoubleClick();
    }
    QList<PropertiesWindow *> shownWindows() const
    {
        // Every PropertiesWindow parented to mainWindow.
        return mainWindow.findChildren<PropertiesWindow *>();
    }
};

TEST_F(OwnPropertiesWindowTest, ShowsFileAndMediaDetailsWithoutBlocking)
{
    // The name has a leading dash, quotes, a semicolon and a byte that isn't UTF-8; the title and
    // name label show U+FFFD for that byte, and のプロパティ means properties of.
    const QString path = writeFile("-a 'b';\xff.wav", silentWav(8000, 2));
    makeCurrent(path);
    command.fromMenu();
    ASSERT_TRUE(waitUntil([&] { return shownWindows().size() == 1; }, 10000));
    PropertiesWindow *window = shownWindows().at(0);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("-a 'b';\uFFFD.wav のプロパティ"));

    QStringList labelTexts;
    for (const QLabel *label : window->findChildren<QLabel *>())
        labelTexts << label->text();
    // Name, folder and size labels with full-width colons, each followed by its value; 32044 bytes
    // shows as 31.3 KB at 1024 bytes per KB.
    for (const QString &expected :
         {QStringLiteral("名前："), QStringLiteral("-a 'b';\uFFFD.wav"),
          QStringLiteral("フォルダ："), dir.path(), QStringLiteral("サイズ："),
          QStringLiteral("31.3 KB (32,044 バイト)")})
        EXPECT_TRUE(labelTexts.contains(expected)) << qPrintable(expected);

    // The engine reads the file in the background; the window says so meanwhile.
    ASSERT_TRUE(waitUntil(
        [&] { return !valueOf(window->rows(), QStringLiteral("長さ")).isEmpty(); }, 20000))
        << qPrintable(valueOf(window->rows(), QStringLiteral("メディア情報")));
    const QList<PropertyRow> rows = window->rows();
    // Two seconds of audio shows as 0:02, and video (映像) shows なし, meaning none.
    EXPECT_EQ(valueOf(rows, QStringLiteral("長さ")), QStringLiteral("0:02"));
    EXPECT_TRUE(valueOf(rows, QStringLiteral("音声")).contains(QStringLiteral("8000 Hz")));
    EXPECT_EQ(valueOf(rows, QStringLiteral("映像")), QStringLiteral("なし"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("ビットレート")), QStringLiteral("128 kbps"));

    // The values of the file's rows and of the media's start at one column.
    QApplication::processEvents();
    // Layout is settled first so the label positions are final.
    window->adjustSize();
    QSet<int> valueColumns;
    for (const PropertyRow &row : rows) {
        const QLabel *value = nullptr;
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            // A row's value label is the one whose accessible name is the row's label.
            if (label->accessibleName() == row.label)
                value = label;
        }
        ASSERT_NE(value, nullptr) << qPrintable(row.label);
        // The left edge of the value label in window coordinates; a single distinct value means
        // all values line up.
        valueColumns << value->mapTo(window, QPoint(0, 0)).x();
    }
    EXPECT_EQ(valueColumns.size(), 1);

    // As in a dialog, Escape closes it.
    QPointer<PropertiesWindow> shown = window;
    // Escape goes to the active window, so activation is waited for first.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    // The QPointer becomes null once the window is deleted, which shows that Escape closed and
    // deleted it.
    EXPECT_TRUE(waitUntil([&] { return shown.isNull(); }, 5000));
}

TEST_F(OwnPropertiesWindowTest, ListsTheFilesOwnTagsJapaneseIncluded)
{
    // ID3v2.3: a UTF-16 title and an artist in Shift_JIS in a "Latin-1" frame, as Japanese
    // taggers wrote them, before a sound.
    const QString title = QStringLiteral("東京タワー");
    // Each ID3v2.3 frame is a 4-byte id, a 4-byte size and 2 flag bytes; the size is written in
    // its last byte only, so each frame must stay under 256 bytes.
    QByteArray frames;
    // Encoding byte 1 marks UTF-16 with a byte order mark, followed by the title's code units.
    const QByteArray titleData =
        "\x01\xff\xfe" +
        QByteArray(reinterpret_cast<const char *>(title.utf16()), title.size() * 2);
    // Encoding byte 0 declares Latin-1 while the bytes are Shift_JIS, so the expected 山田 can only
    // come out if the reader recognises them.
    const QByteArray artistData = QByteArray(1, '\0') + QStringEncoder("Shift_JIS")(u"山田"_s);
    for (const auto &[id, data] : {std::pair{"TIT2", titleData}, std::pair{"TPE1", artistData}})
        frames +=
            QByteArray(id) + QByteArray(3, '\0') + char(data.size()) + QByteArray(2, '\0') + data;
    // The 10-byte header is ID3, version 3.0, no flags, and a size whose only non-zero byte is the
    // last; that one byte is enough because the frames are short.
    const QByteArray tag =
        QByteArray("ID3\x03\x00\x00\x00\x00\x00", 9) + char(frames.size()) + frames;
    // The tag is put in front of one second of silent WAV.
    const QString path = writeFile("tagged.mp3", tag + silentWav(8000, 1));
    makeCurrent(path);
    command.fromMenu();
    ASSERT_TRUE(waitUntil([&] { return shownWindows().size() == 1; }, 10000));
    PropertiesWindow *window = shownWindows().at(0);
    ASSERT_TRUE(waitUntil(
        [&] { return !valueOf(window->rows(), QStringLiteral("タイトル")).isEmpty(); }, 10000));
    const QList<PropertyRow> rows = window->rows();
    EXPECT_EQ(valueOf(rows, QStringLiteral("タイトル")), title);
    EXPECT_EQ(valueOf(rows, QStringLiteral("アーティスト")), QStringLiteral("山田"));
    EXPECT_TRUE(valueOf(rows, QStringLiteral("アルバム")).isEmpty()) << "the file has none";
    window->close();
}

TEST_F(OwnPropertiesWindowTest, EachCommandOpensItsOwnWindowAndClosingDeletesIt)
{
    // 5000 bytes of 'z' under an .mp3 name, content that isn't real media.
    makeCurrent(writeFile("noise.mp3", QByteArray(5000, 'z')));
    command.fromMenu();
    command.fromToolbar();
    ASSERT_TRUE(waitUntil([&] { return shownWindows().size() == 2; }, 10000));
    QPointer<PropertiesWindow> first = shownWindows().at(0);
    // Closed while the engine may still be reading: nothing may arrive afterwards.
    first->close();
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }, 10000));
    // Once the first window is gone, the only child left is the second one.
    PropertiesWindow *second = shownWindows().at(0);
    ASSERT_TRUE(waitUntil(
        [&] {
            // 調べています… (examining) is shown while the probe runs; waiting for any other value means
            // the probe's result reached the remaining window.
            return valueOf(second->rows(), QStringLiteral("メディア情報")) !=
                   QStringLiteral("調べています…");
        },
        20000));
}

TEST_F(OwnPropertiesWindowTest, MissingFileShowsWhereItWas)
{
    // A path in the temporary directory that was never written.
    makeCurrent(dir.filePath(QStringLiteral("gone.mp3")));
    command.fromToolbar();
    ASSERT_TRUE(waitUntil([&] { return shownWindows().size() == 1; }, 10000));
    const QList<PropertyRow> rows = shownWindows().at(0)->rows();
    EXPECT_EQ(valueOf(rows, QStringLiteral("名前")), QStringLiteral("gone.mp3"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("フォルダ")), dir.path());
    // 状態 (status) reports that the file wasn't found, while the name and folder still come from
    // the path.
    EXPECT_EQ(valueOf(rows, QStringLiteral("状態")), QStringLiteral("ファイルが見つかりません"));
}

} // namespace

#include "desktop_properties_test.moc"
