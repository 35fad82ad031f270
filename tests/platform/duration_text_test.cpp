/*
 * Checks formatDuration against a table: minutes and two-digit seconds under an hour, hours from
 * 3600000 ms on, and part seconds or negative times shown as 0:00.
 */
#include <gtest/gtest.h>

#include "platform/duration_text.h"

TEST(FormatDuration, MinutesAndSecondsThenHours)
{
    const struct {
        qint64 ms;
        const char *text;
    } cases[] = {{0, "0:00"},        {-1, "0:00"},         {999, "0:00"},
                 {1000, "0:01"},     {61000, "1:01"},      {599999, "9:59"},
                 {3599999, "59:59"}, {3600000, "1:00:00"}, {36061000, "10:01:01"}};
    for (const auto &c : cases)
        EXPECT_EQ(formatDuration(c.ms), QString::fromLatin1(c.text)) << c.ms;
}
