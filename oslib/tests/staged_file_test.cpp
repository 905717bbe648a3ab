#include "oslib/staged_file.h"
#include "scratch_folder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using StagedFileTest = oslib::testing::ScratchFolder;

// While it is written, the file has no name in the folder, or a hidden one where the file
// system cannot make a file without a name.
TEST_F(StagedFileTest, HasNoNameOrAHiddenOneUntilItReplacesTheTarget) {
    write("chat.gif", "old");
    oslib::StagedFile staged;
    ASSERT_EQ(staged.create(path("chat.gif")), 0);
    fill(staged, "new");
    ASSERT_EQ(staged.finish(), 0);
    const std::string hidden = fs::path(staged.hidden_path()).filename().string();
    if (hidden.empty()) {
        EXPECT_EQ(names(), (std::vector<std::string>{"chat.gif"}));
    } else {
        EXPECT_TRUE(hidden.starts_with(".chat.gif.")) << hidden;
        EXPECT_EQ(names(), (std::vector<std::string>{hidden, "chat.gif"}));
    }
    EXPECT_EQ(read("chat.gif"), "old");

    ASSERT_EQ(staged.replace_target(), 0);
    EXPECT_EQ(read("chat.gif"), "new");
    EXPECT_EQ(names(), (std::vector<std::string>{"chat.gif"}));
}

// A process killed while it writes leaves nothing, where the file system makes files without a
// name (ext4, tmpfs, btrfs, xfs, ...): the file goes with the process's last descriptor.
TEST_F(StagedFileTest, AProcessKilledWhileItWritesLeavesNothing) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        oslib::StagedFile staged;
        if (staged.create(path("out.gif")) != 0 || !staged.hidden_path().empty()) {
            ::_exit(1);
        }
        std::fputs("half a picture", staged.stream());
        static_cast<void>(staged.finish());
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {
        GTEST_SKIP() << "this file system makes no file without a name";
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(StagedFileTest, ReplacesALinkAndNeverItsTarget) {
    write("mine.txt", "mine");
    fs::create_symlink(folder_ / "mine.txt", folder_ / "list.txt");
    oslib::StagedFile staged;
    ASSERT_EQ(staged.create(path("list.txt")), 0);
    fill(staged, "list");
    ASSERT_EQ(staged.replace_target(), 0);
    EXPECT_FALSE(fs::is_symlink(folder_ / "list.txt"));
    EXPECT_EQ(read("list.txt"), "list");
    EXPECT_EQ(read("mine.txt"), "mine");
}

TEST_F(StagedFileTest, PlacesOnlyUnderAFreeName) {
    write("a.jpg", "keep me");
    fs::create_symlink(folder_ / "nowhere", folder_ / "b.jpg");
    oslib::StagedFile staged;
    ASSERT_EQ(staged.create(path("a.jpg")), 0);
    fill(staged, "picture");
    EXPECT_EQ(staged.place_if_free(), EEXIST);
    EXPECT_EQ(staged.place_if_free("b.jpg"), EEXIST) << "a dangling link takes its name too";
    ASSERT_EQ(staged.place_if_free("a (2).jpg"), 0);
    EXPECT_EQ(read("a.jpg"), "keep me");
    EXPECT_EQ(read("a (2).jpg"), "picture");
    EXPECT_EQ(names(), (std::vector<std::string>{"a (2).jpg", "a.jpg", "b.jpg"}));
}

TEST_F(StagedFileTest, ANewFileHasTheOrdinaryMode) {
    const mode_t old_mask = ::umask(027);
    oslib::StagedFile staged;
    const int created = staged.create(path("new.bmp"));
    ::umask(old_mask);
    ASSERT_EQ(created, 0);
    ASSERT_EQ(staged.place_if_free(), 0);
    EXPECT_EQ(fs::status(folder_ / "new.bmp").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(StagedFileTest, AFileNeverPlacedGoesAwayButOnlyWhileItIsTheOneMadeHere) {
    {
        oslib::StagedFile staged;
        ASSERT_EQ(staged.create(path("out.gif")), 0);
        fill(staged, "half");
    }
    EXPECT_EQ(names(), std::vector<std::string>{});

    // The hidden name is made at once, or taken by a file without a name for the rename that
    // replaces the target, which fails here: the target is a folder that holds a file.
    fs::create_directory(folder_ / "out.gif");
    write("out.gif/inside", "x");
    oslib::StagedFile staged;
    ASSERT_EQ(staged.create(path("out.gif")), 0);
    fill(staged, "whole");
    EXPECT_NE(staged.replace_target(), 0);
    const std::string hidden = fs::path(staged.hidden_path()).filename().string();
    ASSERT_FALSE(hidden.empty());
    // Someone else's file under the hidden name is left alone.
    fs::remove(folder_ / hidden);
    write(hidden, "someone else's");
    staged.discard();
    EXPECT_EQ(read(hidden), "someone else's");
}

// A rename that fails (the target is a folder that holds a file) leaves no name behind: neither
// the hidden one a file without a name takes for it, nor the one it was made under.
TEST_F(StagedFileTest, AFailedReplacementLeavesNoNameBehind) {
    fs::create_directory(folder_ / "out.gif");
    write("out.gif/inside", "x");
    oslib::StagedFile staged;
    ASSERT_EQ(staged.create(path("out.gif")), 0);
    fill(staged, "picture");
    EXPECT_NE(staged.replace_target(), 0);
    staged.discard();
    EXPECT_EQ(names(), std::vector<std::string>{"out.gif"});
}

TEST_F(StagedFileTest, ReportsTheSystemsErrors) {
    oslib::StagedFile staged;
    EXPECT_EQ(staged.create(path("missing/out.gif")), ENOENT);
    write("file", "x");
    EXPECT_EQ(staged.create(path("file/out.gif")), ENOTDIR);
    EXPECT_EQ(staged.replace_target(), EBADF) << "nothing was made";
    EXPECT_EQ(names(), std::vector<std::string>{"file"});
}

} // namespace
