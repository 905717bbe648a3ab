// Where a JPEG file may end: a file that lacks only its end marker holds the whole picture and is
// read; one that lacks picture data is refused as truncated.

#include "fixtures.h"
#include "tool_run.h"

#include <gtest/gtest.h>

namespace converters_test {
namespace {

struct EndCase {
    const char* name;
    JpegKind kind;
    // The file as it reaches the converter, from the whole file written by libjpeg.
    std::string (*cut)(const std::string& whole);
    bool read; // false: refused as truncated
};

std::string without_end_marker(const std::string& whole) {
    return whole.substr(0, whole.size() - 2);
}

std::vector<EndCase> end_cases() {
    return {
        {"baseline_without_end_marker", JpegKind::baseline, without_end_marker, true},
        {"progressive_without_end_marker", JpegKind::progressive, without_end_marker, true},
        {"greyscale_without_end_marker", JpegKind::greyscale, without_end_marker, true},
        {"cmyk_without_end_marker", JpegKind::adobe_cmyk, without_end_marker, true},
        // The last bytes of the data of the last row of blocks are missing too.
        {"baseline_cut_in_its_last_row", JpegKind::baseline,
         [](const std::string& whole) { return whole.substr(0, whole.size() - 12); }, false},
        // Every scan that is there is whole, but the last one is missing.
        {"progressive_cut_before_its_last_scan", JpegKind::progressive,
         [](const std::string& whole) { return whole.substr(0, whole.rfind("\xFF\xDA")); }, false},
    };
}

class JpegEnd : public testing::TestWithParam<EndCase> {};

TEST_P(JpegEnd, IsReadWhenThePictureIsWholeAndRefusedOtherwise) {
    TemporaryFolder folder;
    write_jpeg(smooth_picture(120, 80), folder / "whole.jpg", GetParam().kind);
    ASSERT_EQ(run(JPG2GIF, {"whole.jpg"}, folder.path()).status, 0);
    write_file(folder / "cut.jpg", GetParam().cut(read_file(folder / "whole.jpg")));

    const RunResult result = run(JPG2GIF, {"cut.jpg"}, folder.path());
    if (GetParam().read) {
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(read_file(folder / "cut.gif"), read_file(folder / "whole.gif"));
    } else {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "Jpg2Gif.exe : cut.jpg : fichier JPEG tronqué\n");
        EXPECT_FALSE(std::filesystem::exists(folder / "cut.gif"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegEnd, testing::ValuesIn(end_cases()),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace converters_test
