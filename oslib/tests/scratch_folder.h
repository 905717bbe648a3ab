#pragma once

// A test's own folder under the system's temporary folder, removed with everything in it when
// the test ends; names are given and read back in UTF-8 on every system.

#include "oslib/staged_file.h"
#include "oslib/utf8_path.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace oslib::testing {

class ScratchFolder : public ::testing::Test {
protected:
    ScratchFolder() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("oslib-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directory(folder_);
    }
    ~ScratchFolder() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The native path of a name in the folder, in UTF-8.
    std::string path(const std::string& name) const {
        return (folder_ / path_from_utf8(name)).string();
    }
    void write(const std::string& name, const std::string& contents) const {
        std::ofstream(std::filesystem::path(path_from_utf8(path(name))), std::ios::binary)
            << contents;
    }
    std::string read(const std::string& name) const {
        std::ostringstream contents;
        contents << std::ifstream(path_from_utf8(path(name)), std::ios::binary).rdbuf();
        return contents.str();
    }
    // The folder's names, in byte order.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    // Writes contents through the staged file's stream.
    static void fill(StagedFile& staged, const std::string& contents) {
        std::FILE* stream = staged.stream();
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(std::fwrite(contents.data(), 1, contents.size(), stream), contents.size());
    }

    std::filesystem::path folder_;
};

} // namespace oslib::testing
