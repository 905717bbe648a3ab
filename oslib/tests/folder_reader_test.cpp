#include "oslib/folder_reader.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FolderReaderTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "reader-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        for (const char* name :
             {"img10.gif", "IMG2.GIF", "img1.gif", ".x.gif", ".hidden", "notes.txt", "b.gif"}) {
            std::ofstream(folder_ / name) << "x";
        }
        fs::create_directory(folder_ / "dossier.gif");
        fs::create_directory(folder_ / ".config");
        fs::create_symlink(folder_ / "b.gif", folder_ / "link.gif");
        fs::create_symlink(folder_ / "gone", folder_ / "dangling.gif");
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::vector<std::string> matching(const std::string& pattern, oslib::HiddenNames hidden) {
        std::vector<oslib::CaseFreeName> found;
        EXPECT_EQ(oslib::matching_files(folder_.string(), pattern, hidden, found), 0) << pattern;
        std::vector<std::string> names;
        for (const oslib::CaseFreeName& name : found) {
            names.push_back(name.name);
        }
        return names;
    }

    fs::path folder_;
};

// Regular files and links to one, in the order a reader expects; names that begin with a dot
// only when asked for, or for a pattern that begins with a dot, as a shell's "*" treats them.
TEST_F(FolderReaderTest, MatchingFilesFollowTheHiddenRuleAndTheCaseFreeOrder) {
    using enum oslib::HiddenNames;
    const struct {
        const char* pattern;
        oslib::HiddenNames hidden;
        std::vector<std::string> names;
    } cases[] = {
        {"*.gif", skipped, {"b.gif", "img1.gif", "IMG2.GIF", "img10.gif", "link.gif"}},
        {"*.gif", included, {".x.gif", "b.gif", "img1.gif", "IMG2.GIF", "img10.gif", "link.gif"}},
        {"*", skipped, {"b.gif", "img1.gif", "IMG2.GIF", "img10.gif", "link.gif", "notes.txt"}},
        {".*", skipped, {".hidden", ".x.gif"}},
        {"?x.GIF", skipped, {}}, // a leading dot is matched only by a dot
        {"img?.gif", skipped, {"img1.gif", "IMG2.GIF"}},
        {"*.bmp", skipped, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matching(c.pattern, c.hidden), c.names) << c.pattern;
    }
}

TEST_F(FolderReaderTest, ReadsEveryEntryButDotAndDotDotWhenHiddenNamesAreWanted) {
    std::vector<std::string> all;
    std::vector<std::string> shown;
    for (const auto hidden : {oslib::HiddenNames::included, oslib::HiddenNames::skipped}) {
        oslib::FolderReader reader(folder_.string(), hidden);
        while (const dirent* entry = reader.next()) {
            (hidden == oslib::HiddenNames::included ? all : shown).push_back(entry->d_name);
        }
        EXPECT_EQ(reader.error(), 0);
    }
    EXPECT_EQ(all.size(), 11u);
    EXPECT_EQ(shown.size(), 8u);
    for (const std::string& name : all) {
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
    }
}

TEST_F(FolderReaderTest, AFolderThatCannotBeReadGivesItsErrorAndNothing) {
    std::vector<oslib::CaseFreeName> found{oslib::CaseFreeName("stale")};
    EXPECT_EQ(oslib::matching_files((folder_ / "nowhere").string(), "*",
                                    oslib::HiddenNames::skipped, found),
              ENOENT);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(oslib::matching_files((folder_ / "b.gif").string(), "*", oslib::HiddenNames::skipped,
                                    found),
              ENOTDIR);
    oslib::FolderReader reader((folder_ / "nowhere").string(), oslib::HiddenNames::included);
    EXPECT_EQ(reader.error(), ENOENT);
    EXPECT_EQ(reader.next(), nullptr);
}

// The current folder when none is given, and a reading of an open folder from its start.
TEST_F(FolderReaderTest, ReadsTheCurrentFolderAndAnOpenOne) {
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    EXPECT_EQ(matching("img1*", oslib::HiddenNames::skipped),
              (std::vector<std::string>{"img1.gif", "img10.gif"}));
    fs::current_path(before);

    const int open = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(open, 0);
    for (int reading = 0; reading < 2; ++reading) {
        oslib::FolderReader reader(open, oslib::HiddenNames::skipped);
        int count = 0;
        while (reader.next() != nullptr) {
            ++count;
        }
        EXPECT_EQ(count, 8) << "reading " << reading;
    }
    ::close(open);
}

} // namespace
