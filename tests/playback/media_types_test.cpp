/*
 * Checks the media type rules against the desktop's data. Sound-only and playlist files are told
 * apart by name extension alone. Each row of mediaTypes() must carry a type that the shared MIME
 * database gives that extension, or that the project's own shared-mime-info package adds for it.
 * The package in turn may name only table rows. The patterns are split between the add commands
 * and desktop opening, and the desktop entry's MimeType line must list exactly mediaMimeTypes().
 * Both data files are read from the source tree through the KORVEL_TEST_DATA variable.
 */
#include <span>
#include <utility>

#include <gtest/gtest.h>

#include <QFile>
#include <QMimeDatabase>
#include <QXmlStreamReader>

#include "playback/media_types.h"

// Matching ignores letter case and looks only at the last extension of the file name, so
// "song.mp3.avi" is video and a folder named "music.mp3" adds nothing.
TEST(SoundOnlyFile, ByTheExtensionOfTheNameAlone)
{
    const struct {
        const char *path;
        bool soundOnly;
    } cases[] = {
        {"/music/a.mp3", true},         {"/music/B.WMA", true},
        {"/music/c.Aiff", true},        {"/music/tune.rmi", true},
        {"/video/clip.mpg", false},     {"/video/clip.asf", false},
        {"/video/clip.rm", false},      {"/lists/list.asx", false},
        {"/music.mp3/readme", false},   {"/music/no extension", false},
        {"/music/song.mp3.avi", false}, {"/music/a.flac", true},
        {"/music/b.OGG", true},         {"/music/c.opus", true},
        {"/music/d.m4a", true},         {"/music/e.wav", true},
        {"/music/f.wv", true},          {"/music/g.aac", true},
        {"/music/h.oga", true},         {"/video/clip.mp4", false},
        {"/video/clip.mkv", false},     {"/video/clip.webm", false},
        {"/video/clip.ts", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSoundOnlyFile(QString::fromUtf8(c.path)), c.soundOnly) << c.path;
    // ".ram" counts as a playlist, while ".rm" is neither a playlist nor sound-only.
    EXPECT_TRUE(isPlaylistFile(QStringLiteral("/lists/List.ASX")));
    EXPECT_TRUE(isPlaylistFile(QStringLiteral("/lists/a.ram")));
    EXPECT_FALSE(isPlaylistFile(QStringLiteral("/lists/a.rm")));
}

namespace {

// "/../" steps from the tests folder up to the source root. If the variable is unset, the path
// starts at "/../" and the open that follows fails, naming the file.
QString sourceFile(const char *relative)
{
    // KORVEL_TEST_DATA is the tests folder of the source tree.
    return qEnvironmentVariable("KORVEL_TEST_DATA") + QStringLiteral("/../") +
           QString::fromLatin1(relative);
}

// The (glob, type) pairs of our shared-mime-info package, glob without "*.".
QList<std::pair<QString, QString>> ourGlobs()
{
    // A failed open is recorded without stopping the test, so the function returns an empty list.
    QFile file(sourceFile("data/korvel-mime.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    QList<std::pair<QString, QString>> globs;
    QXmlStreamReader xml(&file);
    // Holds the type of the enclosing mime-type element, so each glob is paired with the last type
    // opened before it.
    QString type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // mid(2) drops the leading "*.", so "*.opus" is stored as "opus".
        if (xml.name() == u"mime-type")
            type = xml.attributes().value(QLatin1StringView("type")).toString();
        else if (xml.name() == u"glob")
            globs.append(
                {xml.attributes().value(QLatin1StringView("pattern")).toString().mid(2), type});
    }
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    return globs;
}

} // namespace

// Each row names the type the desktop gives its files: the shared MIME database's, or where
// that has none for the extension, ours; an alias is another name of the same type.
TEST(MediaTypeTable, TypesAreTheDesktopsOwn)
{
    const QMimeDatabase db;
    const auto globs = ourGlobs();
    QStringList extensions;
    // Each extension must be lower case and may appear in only one row.
    for (const MediaType &row : mediaTypes()) {
        const QString ext = QString::fromLatin1(row.extension);
        const QString mime = QString::fromLatin1(row.mimeType);
        EXPECT_EQ(ext, ext.toLower());
        EXPECT_FALSE(extensions.contains(ext)) << row.extension << " twice";
        extensions << ext;
        QStringList known;
        // Asking for "x.ext" gives every type the database's globs assign to that extension.
        for (const QMimeType &t : db.mimeTypesForFileName(QStringLiteral("x.") + ext))
            known << t.name();
        const bool ours = globs.contains({ext, mime});
        EXPECT_TRUE(known.contains(mime) || ours)
            << row.extension << ": " << row.mimeType << " not in " << qPrintable(known.join(' '));
        // mimeTypeForName resolves an alias to its canonical name, which must be the row's type.
        if (row.mimeAlias) {
            EXPECT_EQ(db.mimeTypeForName(QString::fromLatin1(row.mimeAlias)).name(), mime)
                << row.mimeAlias;
        }
        // A narrower type is one the database gives such files by their content.
        for (const char *narrower : row.contentTypes) {
            const QMimeType type = db.mimeTypeForName(QString::fromLatin1(narrower));
            EXPECT_TRUE(type.isValid() && type.name() == QLatin1StringView(narrower)) << narrower;
            EXPECT_TRUE(type.inherits(mime)) << narrower << " is not a kind of " << row.mimeType;
            EXPECT_TRUE(known.contains(type.name()))
                << narrower << " is not given to ." << row.extension;
        }
    }
    // Our package adds patterns for rows of the table only.
    for (const auto &[ext, mime] : globs) {
        // Every pattern in the package must map back, through mediaTypeOf, to a row with the same
        // type.
        const MediaType *row = mediaTypeOf(QStringLiteral("x.") + ext);
        ASSERT_NE(row, nullptr) << qPrintable(ext);
        EXPECT_EQ(QString::fromLatin1(row->mimeType), mime) << qPrintable(ext);
    }
}

// The types of today's devices come from the desktop only; the add commands keep their 23.
TEST(MediaTypeTable, TodaysTypesAreOpenedFromTheDesktop)
{
    // The desktop-only patterns are the 12 video and 8 sound extensions below, 20 in all. The add
    // commands keep the other 23.
    const QStringList added = mediaPatterns(MediaTypeReach::AddCommands);
    const QStringList desktop = mediaPatterns(MediaTypeReach::DesktopOnly);
    EXPECT_EQ(added.size(), 23);
    const char *video[] = {"mp4", "m4v", "mkv", "webm", "ogv", "wmv",
                           "flv", "3gp", "ts",  "m2ts", "mts", "vob"};
    const char *sound[] = {"flac", "ogg", "oga", "opus", "m4a", "aac", "wav", "wv"};
    for (const auto &[extensions, kind] :
         {std::pair{std::span<const char *>(video), MediaKind::Video},
          std::pair{std::span<const char *>(sound), MediaKind::SoundOnly}}) {
        for (const char *ext : extensions) {
            const MediaType *row = mediaTypeOf(QStringLiteral("x.") + QLatin1StringView(ext));
            ASSERT_NE(row, nullptr) << ext;
            EXPECT_EQ(row->kind, kind) << ext;
            EXPECT_EQ(row->reach, MediaTypeReach::DesktopOnly) << ext;
        }
    }
    EXPECT_EQ(desktop.size(), static_cast<qsizetype>(std::size(video) + std::size(sound)));
    // The equality also fixes the order: add-command patterns come first, then desktop-only ones.
    EXPECT_EQ(allMediaPatterns(), added + desktop);
}

TEST(MediaTypeTable, MenuEntryListsExactlyTheTablesTypes)
{
    QFile file(sourceFile("data/org.korvel.Korvel.desktop"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << qPrintable(file.fileName());
    QStringList listed;
    // If several lines start with "MimeType=", the last one wins. mid(9) skips the nine characters
    // of "MimeType=".
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("MimeType="))
            listed = QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    QStringList table = mediaMimeTypes();
    listed.sort();
    table.sort();
    // Both lists are sorted, so order does not matter. Joining them into std::string makes a
    // mismatch print in full.
    EXPECT_EQ(listed.join(' ').toStdString(), table.join(' ').toStdString());
}
