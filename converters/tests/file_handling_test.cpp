#include "fixtures.h"
#include "tool_run.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace converters_test {
namespace {

GifFixture small_gif() {
    return {6, 4, spread_palette(4), {patterned_frame(0, 0, 6, 4, 4)}};
}

// A system error reads in French, without the system's own English text.
TEST(BadInput, SystemErrorsReadInFrench) {
    TemporaryFolder folder;
    write_gif(small_gif(), folder / "a.gif");
    const RunResult result = run(GIF2BMP, {"a.gif", "a.gif/b.bmp"}, folder.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("un élément du chemin n'est pas un dossier"), std::string::npos)
        << result.errors;
    EXPECT_EQ(result.errors.find("Not a directory"), std::string::npos) << result.errors;
}

// A TARGET that is the SOURCE itself, however named, is refused and neither file is touched.
TEST(BadInput, ATargetThatIsTheSourceIsRefused) {
    TemporaryFolder folder;
    write_gif(small_gif(), folder / "a.gif");
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::create_symlink("a.gif", folder / "link.gif");
    std::filesystem::create_hard_link(folder / "a.gif", folder / "hard.gif");
    const std::string source = read_file(folder / "a.gif");
    const std::vector<std::string> names = folder.names();
    for (const char* converter : {GIF2BMP, SIMPLGIF}) {
        for (const std::string& target :
             {std::string("a.gif"), std::string("./a.gif"), std::string("sub/../a.gif"),
              (folder / "a.gif").string(), std::string("link.gif"), std::string("hard.gif")}) {
            const RunResult result = run(converter, {"a.gif", target}, folder.path());
            EXPECT_EQ(result.status, 1) << converter << ' ' << target;
            EXPECT_NE(result.errors.find(target + " : la cible est le fichier source lui-même"),
                      std::string::npos)
                << result.errors;
            EXPECT_EQ(read_file(folder / "a.gif"), source) << converter << ' ' << target;
            EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.gif"));
            EXPECT_EQ(folder.names(), names) << converter << ' ' << target;
        }
    }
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

// Names that begin with a dot are hidden from a pattern, as from a shell's "*", but converted
// when given in full; the files of a pattern come in the order a reader expects.
TEST(Patterns, SkipHiddenNamesAndFollowTheReadersOrder) {
    TemporaryFolder folder;
    write_gif(small_gif(), folder / ".x.gif");
    write_gif(small_gif(), folder / "ok.gif");
    for (const char* damaged : {"p10.gif", "P9.gif", "p1.gif"}) {
        write_file(folder / damaged, "not a picture");
    }
    const RunResult all = run(GIF2JPG, {"*.gif"}, folder.path());
    EXPECT_EQ(all.status, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "ok.jpg"));
    EXPECT_FALSE(std::filesystem::exists(folder / ".x.jpg"));
    const std::size_t p1 = all.errors.find("p1.gif");
    const std::size_t p9 = all.errors.find("P9.gif");
    const std::size_t p10 = all.errors.find("p10.gif");
    ASSERT_NE(p10, std::string::npos) << all.errors;
    EXPECT_TRUE(p1 < p9 && p9 < p10) << all.errors;

    ASSERT_EQ(run(GIF2WPG, {".x.gif"}, folder.path()).status, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / ".x.wpg"));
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
        {"cut_after_the_image_descriptor", "fichier GIF tronqué",
         [](const TemporaryFolder& f) {
             const std::string gif = valid_gif(f);
             return gif.substr(0, image_descriptor(gif) + 10);
         }},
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
        // Headers that libjpeg refuses before any picture data: 12 bits a sample (extended
        // process), lossless.
        {"twelve_bit", "JPEG de 12 bits par composante : non pris en charge",
         [](const TemporaryFolder& f) {
             std::string jpeg = valid_jpeg(f);
             const std::size_t frame = start_of_frame(jpeg);
             jpeg[frame + 1] = '\xC1';
             jpeg[frame + 4] = 12;
             return jpeg;
         }},
        {"lossless", "JPEG sans perte : procédé non pris en charge",
         [](const TemporaryFolder& f) {
             std::string jpeg = valid_jpeg(f);
             jpeg[start_of_frame(jpeg) + 1] = '\xC3';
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

// The id that an unprivileged run takes when the tests run as root: nobody's.
constexpr uid_t nobody = 65534;

// Runs the converter as it stands, or, when the tests run as root (which writes in any folder),
// as nobody through setpriv, giving `folder` and its files to nobody first.
RunResult run_unprivileged(const std::string& converter, const std::vector<std::string>& arguments,
                           const TemporaryFolder& folder) {
    if (geteuid() != 0) {
        return run(converter, arguments, folder.path());
    }
    EXPECT_EQ(chown(folder.path().c_str(), nobody, nobody), 0);
    for (const std::string& name : folder.names()) {
        EXPECT_EQ(chown((folder / name).c_str(), nobody, nobody), 0);
    }
    std::vector<std::string> command{"--reuid=65534", "--regid=65534", "--clear-groups", converter};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run("setpriv", command, folder.path());
}

TEST(BadInput, AnUnwritableFolderIsReportedUnderTheOutputsName) {
    // Root writes in any folder: then the converter runs as nobody, through setpriv.
    ASSERT_TRUE(geteuid() != 0 || access("/usr/bin/setpriv", X_OK) == 0)
        << "setpriv is missing (package util-linux)";
    TemporaryFolder folder;
    write_gif(small_gif(), folder / "photo.gif");
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
    const RunResult result = run_unprivileged(GIF2JPG, {"photo.gif"}, folder);
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("photo.jpg : écriture impossible : accès refusé"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"photo.gif"});
}

TEST(BadInput, AFailedWriteNamesTheTarget) {
    TemporaryFolder folder;
    write_gif(small_gif(), folder / "photo.gif");
    const RunResult result = run(SIMPLGIF, {"photo.gif", "missing/out.gif"}, folder.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("simplgif.exe : missing/out.gif : écriture impossible"),
              std::string::npos)
        << result.errors;
}

// A pattern that matches nothing is reported in its place among the arguments.
TEST(Messages, ComeInTheOrderOfTheArguments) {
    TemporaryFolder folder;
    write_file(folder / "d.gif", "Bonjour, ceci est du texte.\n");
    write_gif(small_gif(), folder / "a.gif");
    const RunResult result = run(GIF2JPG, {"d.gif", "*.xyz", "a.gif", "z*.gif"}, folder.path());
    EXPECT_EQ(result.status, 1);
    const std::size_t damaged = result.errors.find(" d.gif : ce n'est pas une image GIF\n");
    const std::size_t pattern = result.errors.find(" *.xyz : aucun fichier ne correspond");
    const std::size_t last = result.errors.find(" z*.gif : aucun fichier ne correspond");
    ASSERT_NE(damaged, std::string::npos) << result.errors;
    ASSERT_NE(pattern, std::string::npos) << result.errors;
    ASSERT_NE(last, std::string::npos) << result.errors;
    EXPECT_LT(damaged, pattern) << result.errors;
    EXPECT_LT(pattern, last) << result.errors;
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.gif", "a.jpg", "d.gif"}));
}

// With photo.jpg there, the output being written is photo (2).jpg, and a failure to write it
// names it. The file size limit (its signal ignored) stands in for a full disk.
TEST(Messages, AFailedWriteNamesTheFreeNameTheOutputWasToTake) {
    TemporaryFolder folder;
    write_gif({300, 300, spread_palette(256), {patterned_frame(0, 0, 300, 300, 256)}},
              folder / "photo.gif");
    write_file(folder / "photo.jpg", "keep me");
    const RunResult result =
        run("bash", {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", GIF2JPG, "photo.gif"},
            folder.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find(" photo (2).jpg : écriture"), std::string::npos) << result.errors;
    EXPECT_EQ(read_file(folder / "photo.jpg"), "keep me");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"photo.gif", "photo.jpg"}));
}

TEST(BadInput, AFifoIsRefusedAtOnce) {
    TemporaryFolder folder;
    ASSERT_EQ(mkfifo((folder / "pipe.gif").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder / "pipe.jpg").c_str(), 0600), 0);
    for (const auto& [converter, arguments] :
         {std::pair<std::string, std::vector<std::string>>{GIF2BMP, {"pipe.gif", "out.bmp"}},
          {GIF2JPG, {"pipe.gif"}},
          {JPG2GIF, {"pipe.jpg"}}}) {
        const RunResult result = run(converter, arguments, folder.path(), std::chrono::seconds(10));
        EXPECT_EQ(result.status, 1) << converter;
        EXPECT_NE(result.errors.find("ce n'est pas un fichier ordinaire"), std::string::npos)
            << converter << ": " << result.errors;
    }
}

// Sets an environment variable for the converters that the test starts, until the end of scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Patterns, AccentedNamesMatchWithoutRegardToCaseUnderAnyLocale) {
    for (const char* locale : {static_cast<const char*>(nullptr), "C", "POSIX", "C.UTF-8",
                               "fr_FR.UTF-8", "xx_XX.UTF-8"}) {
        const ScopedVariable all("LC_ALL", locale);
        const ScopedVariable language("LANG", locale);
        TemporaryFolder folder;
        for (const char* name : {"Été.GIF", "ÉCOLE.gif", "Ωμέγα.gif", "Жук.gif", "ete.gif"}) {
            write_gif(small_gif(), folder / name);
        }
        const RunResult result =
            run(GIF2JPG, {"été*", "éc?le.GIF", "ωΜΈΓΑ.*", "жУК.gi?"}, folder.path());
        const std::string shown = locale != nullptr ? locale : "(none)";
        ASSERT_EQ(result.status, 0) << shown << ": " << result.errors;
        for (const char* output : {"Été.jpg", "ÉCOLE.jpg", "Ωμέγα.jpg", "Жук.jpg"}) {
            EXPECT_TRUE(std::filesystem::exists(folder / output)) << shown << ": " << output;
        }
        EXPECT_FALSE(std::filesystem::exists(folder / "ete.jpg")) << shown;
    }
}

TEST(FreeNames, ANewOutputGetsTheOrdinaryModeAndAReplacedTargetKeepsItsOwn) {
    const mode_t old_mask = umask(022);
    TemporaryFolder folder;
    write_gif(small_gif(), folder / "a.gif");
    write_gif(small_gif(), folder / "b.gif");
    write_file(folder / "a.jpg", "kept");
    chmod((folder / "a.jpg").c_str(), 0444);
    std::filesystem::create_directory(folder / "b.jpg");
    write_file(folder / "target.gif", "earlier");
    chmod((folder / "target.gif").c_str(), 0600);
    ASSERT_EQ(run(GIF2JPG, {"a.gif", "b.gif"}, folder.path()).status, 0);
    ASSERT_EQ(run(SIMPLGIF, {"a.gif", "target.gif"}, folder.path()).status, 0);
    umask(old_mask);
    const auto mode = [&](const char* name) {
        struct stat status {};
        stat((folder / name).c_str(), &status);
        return status.st_mode & 07777;
    };
    EXPECT_EQ(mode("a (2).jpg"), 0644u);
    EXPECT_EQ(mode("b (2).jpg"), 0644u);
    EXPECT_EQ(mode("target.gif"), 0600u);
}

TEST(CommandLine, TheQualityIsGivenOnceAndTheHelpSaysWhatIsDone) {
    TemporaryFolder folder;
    write_gif(small_gif(), folder / "a.gif");
    write_gif(small_gif(), folder / "b.gif");
    const RunResult twice = run(GIF2JPG, {"-q5", "a.gif", "-q100", "b.gif"}, folder.path());
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.errors.find("deux fois"), std::string::npos) << twice.errors;
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.gif", "b.gif"}));

    const std::string help = run(GIF2JPG, {"--help"}, folder.path()).output;
    EXPECT_LT(help.find("Options :"), help.find("  -qN")) << help;
    const std::string jpeg_help = run(JPG2GIF, {"--help"}, folder.path()).output;
    EXPECT_NE(jpeg_help.find("Floyd-Steinberg"), std::string::npos) << jpeg_help;
    EXPECT_EQ(jpeg_help.find("tramage par"), std::string::npos) << jpeg_help;
}

// A batch on every core gives the same files, names, messages and status as on one core.
TEST(Batch, EveryCoreGivesWhatOneCoreGives) {
    ASSERT_EQ(access("/usr/bin/taskset", X_OK), 0) << "taskset is missing (package util-linux)";
    const auto fill = [](const TemporaryFolder& folder) {
        for (int number = 0; number < 24; ++number) {
            GifFixture gif = small_gif();
            gif.frames[0] = patterned_frame(0, 0, 6, 4, 1 + number % 4);
            write_gif(gif, folder / ("p" + std::to_string(number) + ".gif"));
        }
        write_gif(small_gif(), folder / "x.GIF");
        write_gif(small_gif(), folder / "x.gif");
        write_file(folder / "x.jpg", "kept");
        write_file(folder / "p3.gif", "not a picture");
        write_file(folder / "p17.gif", "");
    };
    TemporaryFolder one_core;
    TemporaryFolder every_core;
    fill(one_core);
    fill(every_core);
    const std::vector<std::string> arguments{"-q60", "*.gif", "p3.gif", "missing.gif"};
    std::vector<std::string> pinned{"-c", "0", GIF2JPG};
    pinned.insert(pinned.end(), arguments.begin(), arguments.end());
    const RunResult alone = run("taskset", pinned, one_core.path());
    const RunResult together = run(GIF2JPG, arguments, every_core.path());
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(together.status, 1);
    EXPECT_EQ(together.errors, alone.errors);
    // In the order a reader expects, numbers by value.
    EXPECT_LT(alone.errors.find("p3.gif : ce n'est"), alone.errors.find("p17.gif : fichier vide"))
        << alone.errors;
    ASSERT_EQ(every_core.names(), one_core.names());
    for (const std::string& name : one_core.names()) {
        EXPECT_EQ(read_file(every_core / name), read_file(one_core / name)) << name;
    }
    EXPECT_EQ(read_file(every_core / "x.jpg"), "kept");
    EXPECT_TRUE(std::filesystem::exists(every_core / "x (3).jpg"));
}

} // namespace
} // namespace converters_test
