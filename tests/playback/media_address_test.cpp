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
