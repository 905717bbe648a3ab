// The system side through its headers alone, the same on every system (under Wine for Windows).
#include "oslib/error_texts.h"
#include "oslib/matching_files.h"
#include "oslib/readable_file.h"
#include "oslib/staged_file.h"
#include "oslib/started_name.h"
#include "oslib/utf8_path.h"
#include "scratch_folder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using SystemSide = oslib::testing::ScratchFolder;

TEST_F(SystemSide, AStagedFileReplacesItsTargetWholeAndLeavesNothingElse) {
    write("Ωmega ✓.bmp", "old");
    oslib::StagedFile staged;
    ASSERT_EQ(staged.create(path("Ωmega ✓.bmp")), 0);
    // Binary: "\n" and 0x1A stay as they are.
    fill(staged, std::string("new\n\x1A\r\n", 7));
    EXPECT_EQ(read("Ωmega ✓.bmp"), "old");
    ASSERT_EQ(staged.replace_target(), 0);
    EXPECT_EQ(read("Ωmega ✓.bmp"), std::string("new\n\x1A\r\n", 7));
    EXPECT_EQ(names(), std::vector<std::string>{"Ωmega ✓.bmp"});
}

TEST_F(SystemSide, PlacingIfFreeNeverReplacesAndADiscardedFileLeavesNoTrace) {
    write("taken.jpg", "theirs");
    {
        oslib::StagedFile staged;
        ASSERT_EQ(staged.create(path("taken.jpg")), 0);
        fill(staged, "mine");
        EXPECT_EQ(staged.place_if_free(), EEXIST);
        ASSERT_EQ(staged.place_if_free("taken (2).jpg"), 0);
    }
    {
        oslib::StagedFile staged;
        ASSERT_EQ(staged.create(path("never.jpg")), 0);
        fill(staged, "half a picture");
    }
    EXPECT_EQ(read("taken.jpg"), "theirs");
    EXPECT_EQ(read("taken (2).jpg"), "mine");
    EXPECT_EQ(names(), (std::vector<std::string>{"taken (2).jpg", "taken.jpg"}));
}

// A reader that opens the target for an instant, again and again (another program polling its
// length, a virus scanner; here a thread, the same to the system), delays a replacement but never
// makes it fail, though Windows refuses to replace a file while anyone holds it open.
TEST_F(SystemSide, AReplacementOutlastsAReaderThatKeepsOpeningTheTarget) {
    write("cible.bmp", "0");
    std::atomic<bool> done = false;
    std::thread reader([&] {
        while (!done) {
            std::ifstream(oslib::path_from_utf8(path("cible.bmp")), std::ios::binary).get();
        }
    });
    int failures = 0;
    for (int round = 1; round <= 10; ++round) {
        oslib::StagedFile staged;
        const std::string contents = std::to_string(round);
        if (staged.create(path("cible.bmp")) != 0 ||
            std::fputs(contents.c_str(), staged.stream()) < 0 || staged.replace_target() != 0) {
            ++failures;
        }
    }
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(read("cible.bmp"), "10");
    EXPECT_EQ(names(), std::vector<std::string>{"cible.bmp"});
}

TEST_F(SystemSide, MatchingFilesIgnoresCaseSkipsHiddenNamesAndFoldersAndSortsByNumber) {
    for (const char* name : {"p10.gif", "p2.gif", "Été.GIF", ".x.gif", "Ωmega.gif", "a.jpg"}) {
        write(name, "x");
    }
    fs::create_directory(folder_ / "dossier.gif");
    std::vector<oslib::CaseFreeName> found;
    ASSERT_EQ(oslib::matching_files(folder_.string(), "*.GIF", oslib::HiddenNames::skipped, found),
              0);
    std::vector<std::string> found_names;
    for (const auto& name : found) {
        found_names.push_back(name.name);
    }
    EXPECT_EQ(found_names, (std::vector<std::string>{"p2.gif", "p10.gif", "Été.GIF", "Ωmega.gif"}));
    EXPECT_EQ(oslib::matching_files(path("absent"), "*", oslib::HiddenNames::skipped, found),
              ENOENT);
}

TEST_F(SystemSide, OnlyARegularFileOpensForReading) {
    write("été.gif", std::string("GIF\0\x1A\r\n9", 9));
    oslib::ReadableFile file = oslib::open_readable_file(path("été.gif"));
    ASSERT_NE(file.stream, nullptr);
    EXPECT_EQ(file.size, 9u);
    char bytes[16] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file.stream), 9u);
    std::fclose(file.stream);

    fs::create_directory(folder_ / "dossier");
    const oslib::ReadableFile folder = oslib::open_readable_file(path("dossier"));
    EXPECT_FALSE(folder.regular);
    EXPECT_EQ(folder.stream, nullptr);

    const oslib::ReadableFile missing = oslib::open_readable_file(path("absent.gif"));
    EXPECT_EQ(missing.stream, nullptr);
    EXPECT_EQ(oslib::describe_error(missing.error), "fichier ou dossier introuvable");
}

TEST(StartedName, IsTheLastPartOfTheProgramsPath) {
    char program[] = "/usr/lib/convimages/Gif2bmp.exe";
    char* with_path[] = {program, nullptr};
    EXPECT_STREQ(oslib::started_name(1, with_path, "declared"), "Gif2bmp.exe");
    EXPECT_STREQ(oslib::started_name(0, with_path, "declared"), "declared");
}

} // namespace
