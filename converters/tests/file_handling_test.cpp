#include "fixtures.h"
#include "tool_run.h"

#include <gtest/gtest.h>

namespace converters_test {
namespace {

GifFixture small_gif() {
    return {6, 4, spread_palette(4), {patterned_frame(0, 0, 6, 4, 4)}};
}

TEST(Patterns, MatchWithoutRegardToCaseInTheCurrentFolder) {
    TemporaryFolder folder;
    for (const char* name : {"Un.GIF", "deux.gif", "trois.Gif", "quatre.gif.txt", "cinq.png"}) {
        write_gif(small_gif(), folder / name);
    }
    const RunResult result = run(GIF2JPG, {"*.gIf"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"Un.GIF", "Un.jpg", "cinq.png", "deux.gif", "deux.jpg",
                                        "quatre.gif.txt", "trois.Gif", "trois.jpg"}));
    ASSERT_EQ(run(GIF2WPG, {"?N.gif"}, folder.path()).status, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "Un.wpg"));
}

TEST(Patterns, AnExistingFileIsNeverAPatternAndAMissOnesFails) {
    TemporaryFolder folder;
    write_gif(small_gif(), folder / "a*.gif");
    write_gif(small_gif(), folder / "ab.gif");
    ASSERT_EQ(run(GIF2JPG, {"a*.gif"}, folder.path()).status, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "a*.jpg"));
    EXPECT_FALSE(std::filesystem::exists(folder / "ab.jpg"));

    const RunResult miss = run(GIF2JPG, {"*.bmp", "ab.gif"}, folder.path());
    EXPECT_EQ(miss.status, 1);
    EXPECT_NE(miss.errors.find("*.bmp : aucun fichier ne correspond"), std::string::npos)
        << miss.errors;
    EXPECT_TRUE(std::filesystem::exists(folder / "ab.jpg")) << "the other file is converted";
}

TEST(FreeNames, AnExistingOutputIsKeptAndTheNextFreeNameWritten) {
    TemporaryFolder folder;
    write_gif(small_gif(), folder / "photo.gif");
    write_file(folder / "photo.jpg", "keep me");
    ASSERT_EQ(run(GIF2JPG, {"photo.gif"}, folder.path()).status, 0);
    ASSERT_EQ(run(GIF2JPG, {"photo.gif"}, folder.path()).status, 0);
    EXPECT_EQ(read_file(folder / "photo.jpg"), "keep me");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"photo (2).jpg", "photo (3).jpg",
                                                        "photo.gif", "photo.jpg"}));
}

TEST(CommandLine, OnlyKnownOptionsAreOptions) {
    TemporaryFolder folder;
    write_gif(small_gif(), folder / "-x.gif");
    RunResult result = run(GIF2JPG, {"-q50", "-x.gif"}, folder.path());
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(std::filesystem::exists(folder / "-x.jpg"));

    result = run(GIF2JPG, {"-q101", "-x.gif"}, folder.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.errors.find("qualité invalide"), std::string::npos) << result.errors;
    EXPECT_EQ(run(GIF2WPG, {}, folder.path()).status, 2);
    EXPECT_EQ(run(GIF2BMP, {"-x.gif"}, folder.path()).status, 2);

    result = run(JPG2GIF, {"--help"}, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("Utilisation : Jpg2Gif.exe"), std::string::npos);
    result = run(SIMPLGIF, {"--version"}, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("simplgif.exe"), std::string::npos);
}

// Bytes of a small valid GIF or JPEG, for cutting and patching.
std::string valid_gif(const TemporaryFolder& folder) {
    write_gif(small_gif(), folder / "valid.gif");
    const std::string bytes = read_file(folder / "valid.gif");
    std::filesystem::remove(folder / "valid.gif");
    return bytes;
}

std::string valid_jpeg(const TemporaryFolder& folder) {
    write_jpeg(smooth_picture(40, 30), folder / "valid.jpg", JpegKind::baseline);
    const std::string bytes = read_file(folder / "valid.jpg");
    std::filesystem::remove(folder / "valid.jpg");
    return bytes;
}

void put_word(std::string& bytes, std::size_t at, int value, bool big_endian) {
    bytes[at + (big_endian ? 1 : 0)] = static_cast<char>(value & 0xFF);
    bytes[at + (big_endian ? 0 : 1)] = static_cast<char>(value >> 8);
}

// The first image descriptor of a GIF written by the fixture writer (no global extensions):
// header 13, global table, then the graphic control extension (8 bytes).
std::size_t image_descriptor(const std::string& gif) {
    const std::size_t table = 3u << ((static_cast<unsigned char>(gif[10]) & 7) + 1);
    return 13 + table + 8;
}

std::size_t start_of_frame(const std::string& jpeg) {
    return jpeg.find("\xFF\xC0");
}

struct BadInput {
    const char* name;
    const char* message;
    std::string (*make)(const TemporaryFolder&);
};

std::vector<BadInput> bad_gifs() {
    return {
        {"empty", "fichier vide", [](const TemporaryFolder&) { return std::string(); }},
        {"truncated", "tronqué",
         [](const TemporaryFolder& f) {
             const std::string gif = valid_gif(f);
             return gif.substr(0, image_descriptor(gif) + 12);
         }},
        {"not_a_picture", "n'est pas une image GIF",
         [](const TemporaryFolder&) { return std::string("Bonjour, ceci est du texte.\n"); }},
        {"huge_screen", "trop grande",
         [](const TemporaryFolder& f) {
             std::string gif = valid_gif(f);
             put_word(gif, 6, 65535, false);
             put_word(gif, 8, 65535, false);
             return gif;
         }},
        {"frame_outside_the_screen", "hors de l'écran",
         [](const TemporaryFolder& f) {
             std::string gif = valid_gif(f);
             put_word(gif, image_descriptor(gif) + 1, 40, false); // left
             return gif;
         }},
        {"zero_sized_frame", "taille nulle",
         [](const TemporaryFolder& f) {
             std::string gif = valid_gif(f);
             put_word(gif, image_descriptor(gif) + 5, 0, false); // width
             return gif;
         }},
        {"cut_in_the_colour_table", "tronqué dans l'en-tête ou la table de couleurs",
         [](const TemporaryFolder& f) { return valid_gif(f).substr(0, 13 + 5); }},
        {"cut_in_the_header", "tronqué dans l'en-tête ou la table de couleurs",
         [](const TemporaryFolder& f) { return valid_gif(f).substr(0, 9); }},
        {"damaged_lzw_data", "données LZW",
         [](const TemporaryFolder& f) {
             std::string gif = valid_gif(f);
             // The first code after the clear is beyond the table: a code of the picture's
             // data that no decoder knows yet.
             const std::size_t data = image_descriptor(gif) + 10;
             gif[data + 2] = static_cast<char>(0xFF);
             gif[data + 3] = static_cast<char>(0xFF);
             return gif;
         }},
    };
}

std::vector<BadInput> bad_jpegs() {
    return {
        {"empty", "fichier vide", [](const TemporaryFolder&) { return std::string(); }},
        {"truncated", "tronqué",
         [](const TemporaryFolder& f) {
             const std::string jpeg = valid_jpeg(f);
             return jpeg.substr(0, jpeg.size() / 2);
         }},
        {"not_a_picture", "n'est pas une image JPEG",
         [](const TemporaryFolder&) { return std::string("Bonjour, ceci est du texte.\n"); }},
        {"huge_header", "trop grande",
         [](const TemporaryFolder& f) {
             std::string jpeg = valid_jpeg(f);
             put_word(jpeg, start_of_frame(jpeg) + 5, 65535, true);
             put_word(jpeg, start_of_frame(jpeg) + 7, 65535, true);
             return jpeg;
         }},
        {"zero_height", "hauteur nulle",
         [](const TemporaryFolder& f) {
             std::string jpeg = valid_jpeg(f);
             put_word(jpeg, start_of_frame(jpeg) + 5, 0, true);
             return jpeg;
         }},
        {"twelve_bit", "plus de 8 bits",
         [](const TemporaryFolder& f) {
             std::string jpeg = valid_jpeg(f);
             jpeg[start_of_frame(jpeg) + 4] = 12;
             return jpeg;
         }},
        // The data of a 40 x 30 picture under a header that announces 2000 x 2000, with its end
        // marker: the data runs out long before the picture is complete.
        {"data_ends_at_the_end_marker", "tronqué",
         [](const TemporaryFolder& f) {
             std::string jpeg = valid_jpeg(f);
             put_word(jpeg, start_of_frame(jpeg) + 5, 2000, true);
             put_word(jpeg, start_of_frame(jpeg) + 7, 2000, true);
             return jpeg;
         }},
        {"cut_and_closed_by_an_end_marker", "tronqué",
         [](const TemporaryFolder& f) {
             const std::string jpeg = valid_jpeg(f);
             return jpeg.substr(0, jpeg.size() * 2 / 3) + "\xFF\xD9";
         }},
    };
}

// Every converter given a bad file ends with status 1 and a message naming the file, writes no
// output and leaves no temporary file behind.
void expect_clean_failure(const std::string& converter, const BadInput& input,
                          const std::string& source, std::vector<std::string> arguments,
                          const std::string& existing_target = {}) {
    TemporaryFolder folder;
    write_file(folder / source, input.make(folder));
    if (!existing_target.empty()) {
        write_file(folder / existing_target, "earlier content");
    }
    const std::vector<std::string> before = folder.names();
    const RunResult result = run(converter, arguments, folder.path());
    EXPECT_EQ(result.status, 1) << converter << " " << input.name << ": " << result.errors;
    EXPECT_NE(result.errors.find(source + " : "), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find(input.message), std::string::npos)
        << converter << " " << input.name << ": " << result.errors;
    for (const char* library_talk : {"(code", "libjpeg", "erreur système"}) {
        EXPECT_EQ(result.errors.find(library_talk), std::string::npos) << result.errors;
    }
    EXPECT_EQ(folder.names(), before) << converter << " " << input.name;
    if (!existing_target.empty()) {
        EXPECT_EQ(read_file(folder / existing_target), "earlier content");
    }
}

TEST(BadInput, GifConvertersFailCleanly) {
    for (const BadInput& input : bad_gifs()) {
        expect_clean_failure(GIF2BMP, input, "bad.gif", {"bad.gif", "out.bmp"}, "out.bmp");
        expect_clean_failure(SIMPLGIF, input, "bad.gif", {"bad.gif", "out.gif"}, "out.gif");
        expect_clean_failure(GIF2JPG, input, "bad.gif", {"bad.gif"});
        expect_clean_failure(GIF2WPG, input, "bad.gif", {"bad.gif"});
    }
}

TEST(BadInput, Jpg2GifFailsCleanly) {
    for (const BadInput& input : bad_jpegs()) {
        expect_clean_failure(JPG2GIF, input, "bad.jpg", {"bad.jpg"});
    }
}

TEST(BadInput, AnUnwritableFolderIsReported) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes in any folder";
    }
    TemporaryFolder folder;
    write_gif(small_gif(), folder / "photo.gif");
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
    const RunResult result = run(GIF2JPG, {"photo.gif"}, folder.path());
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("écriture impossible"), std::string::npos) << result.errors;
}

} // namespace
} // namespace converters_test
