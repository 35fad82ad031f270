// Where a network read may be redirected: the server proposes, the rule decides.
#include <gtest/gtest.h>

#include "playback/media_address.h"
#include "support/qt_print.h"

TEST(RedirectTarget, OnlyHttpAndHttpsAndAtMostFiveInARow)
{
    const QUrl from(QStringLiteral("http://127.0.0.1:8080/dir/a.mp3"));
    const struct {
        const char *location;
        int hopsSoFar;
        const char *target; // empty when refused
    } cases[] = {
        {"http://example.com/b.mp3", 0, "http://example.com/b.mp3"},
        {"HTTPS://example.com/b.mp3", 4, "https://example.com/b.mp3"},
        {"/other.mp3", 0, "http://127.0.0.1:8080/other.mp3"},
        {"c.mp3", 1, "http://127.0.0.1:8080/dir/c.mp3"},
        {"//cdn.example/d.mp3", 0, "http://cdn.example/d.mp3"},
        {"http://example.com/b.mp3", 5, ""}, // the sixth
        {"udp://@:5006", 0, ""},
        {"file:///etc/passwd", 0, ""},
        {"avio://file:/tmp/fifo", 0, ""},
        {"ftp://example.com/x", 0, ""},
        {"mms://example.com/x", 0, ""},
        {"http:///no-host", 0, ""},
        {"", 0, ""},
    };
    for (const auto &c : cases) {
        const QUrl target = redirectTarget(from, c.location, c.hopsSoFar);
        EXPECT_EQ(target.toString(), QString::fromUtf8(c.target)) << c.location;
    }
}

TEST(StreamingManifest, AdaptiveStreamingManifestsAreToldFromPlaylistsAndMedia)
{
    const QByteArray utf16Smooth = QByteArray("\xFF\xFE<\0S\0m\0o\0o\0t\0h\0S\0t\0r\0e\0a\0m\0"
                                              "i\0n\0g\0M\0e\0d\0i\0a\0",
                                              44);
    const struct {
        const char *name;
        QByteArray head;
        bool manifest;
    } cases[] = {
        {"hls", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nudp://@:5008\n", true},
        {"hls after a byte-order mark", "\xEF\xBB\xBF#EXTM3U\r\n#ext-x-version:3\r\n", true},
        {"dash", "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">", true},
        {"smooth streaming in utf-16", utf16Smooth, true},
        {"hds", "<?xml version=\"1.0\"?><manifest xmlns=\"http://ns.adobe.com/f4m/1.0\">", true},
        {"plain m3u", "#EXTM3U\n#EXTINF:10,Song\nsong.mp3\n", false},
        {"asx", "<asx version=\"3.0\"><entry><ref href=\"a.mp3\"/></entry></asx>", false},
        {"mp3 whose tags name a manifest", "ID3\x03<MPD #EXTM3U #EXT-X-", false},
        {"nothing", "", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isStreamingManifest(c.head), c.manifest) << c.name;
        if (c.manifest) {
            EXPECT_TRUE(textStart(c.head.left(kTextStartBytes))) << c.name;
        }
    }
    EXPECT_FALSE(textStart("\xFF\xFB\x90\x64 mp3 frame"));
}
