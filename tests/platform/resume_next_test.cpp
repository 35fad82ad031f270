#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "platform/resume_next.h"

namespace {

// A failing statement is told on stderr, as a failed event is, and the statements after it
// still run; one that fails part-way keeps what it did before the failure.
TEST(ResumeNext, ReportsEachFailingStatementAndRunsTheNext)
{
    std::vector<int> ran;
    testing::internal::CaptureStderr();
    resumeNext(
        "Label1_MouseMove", [&] { ran.push_back(1); },
        [&] {
            ran.push_back(2);
            throw PlatformError(QStringLiteral("invalid width: -15 twips"));
        },
        [&] { throw 42; }, [&] { ran.push_back(4); });
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(ran, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(err, "korvel: Label1_MouseMove failed: invalid width: -15 twips\n"
                   "korvel: Label1_MouseMove failed: unknown failure\n");
}

TEST(ResumeNext, StaysQuietWhenEveryStatementRuns)
{
    int ran = 0;
    testing::internal::CaptureStderr();
    resumeNext(
        "Form1_Resize", [&] { ++ran; }, [&] { ++ran; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ran, 2);
}

} // namespace
