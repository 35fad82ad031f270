/*
 * Tests loadOwnModule on copies of the sample module made in a per-test folder beside it. Copies
 * that only their owner may write are loaded and answer 42. Copies that group or others may write,
 * symbolic links, folders, missing paths and files owned by another user are refused, with a
 * reason that names the path or the cause. programFolder is checked against /proc/self/exe.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/own_module.h"

namespace {
namespace fs = std::filesystem;

// A copy of the sample module with the given mode, in a folder of the test's own.
class OwnModule : public testing::Test {
protected:
    std::string copy(const std::string &name, mode_t mode)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        // copy_file throws if the target already exists, so every copy within one test needs its
        // own name, which is why the first test puts the mode into the file name.
        fs::copy_file(KORVEL_SAMPLE_MODULE, path);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }

    static int callAnswer(void *module)
    {
        using Answer = int (*)();
        auto answer = reinterpret_cast<Answer>(dlsym(module, "korvel_sample_answer"));
        // Gives -1 when the symbol is not found, so a module that loads but lacks the function
        // fails the comparison with 42.
        return answer ? answer() : -1;
    }

    // Beside the sample in the build tree: a temporary folder may be on a file system that
    // allows no code to be loaded from it.
    QTemporaryDir dir{QFileInfo(QStringLiteral(KORVEL_SAMPLE_MODULE)).absolutePath() +
                      QStringLiteral("/own_module_test-XXXXXX")};
};

TEST_F(OwnModule, AModuleOnlyItsOwnerMayWriteIsLoaded)
{
    for (const mode_t mode : {0644, 0755, 0600, 0444}) {
        SCOPED_TRACE(mode);
        std::string why;
        void *module = loadOwnModule(copy("good" + std::to_string(mode) + ".so", mode), &why);
        ASSERT_NE(module, nullptr) << why;
        EXPECT_EQ(callAnswer(module), 42);
    }
}

TEST_F(OwnModule, AModuleOthersMayWriteOrThatIsNoPlainFileIsRefused)
{
    const std::string good = copy("good.so", 0644);
    const std::string link = dir.filePath(QStringLiteral("link.so")).toStdString();
    // The link points at a copy that loads by itself, so the link alone can be the reason it is
    // refused.
    fs::create_symlink(good, link);
    const std::string folder = dir.filePath(QStringLiteral("folder.so")).toStdString();
    fs::create_directory(folder);
    const struct {
        const char *what;
        std::string path;
    } cases[] = {
        {"group may write", copy("group.so", 0664)},
        {"anyone may write", copy("others.so", 0646)},
        {"everyone may write", copy("all.so", 0777)},
        {"symbolic link to a good one", link},
        {"folder", folder},
        {"missing", dir.filePath(QStringLiteral("missing.so")).toStdString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(loadOwnModule(c.path, &why), nullptr);
        EXPECT_NE(why.find(c.path), std::string::npos) << why;
    }
}

TEST_F(OwnModule, AModuleOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const std::string path = copy("theirs.so", 0644);
    // Mode 0644 would be accepted for the running user, so only the change of owner can be the
    // reason it is refused.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    std::string why;
    EXPECT_EQ(loadOwnModule(path, &why), nullptr);
    EXPECT_NE(why.find("another user"), std::string::npos) << why;
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram)
{
    const std::string folder = programFolder();
    ASSERT_FALSE(folder.empty());
    // canonical resolves the /proc link to the real executable path, so both sides are compared as
    // resolved paths.
    EXPECT_EQ(fs::path(folder), fs::canonical("/proc/self/exe").parent_path());
}

} // namespace
