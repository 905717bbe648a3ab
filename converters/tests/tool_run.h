#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace converters_test {

struct RunResult {
    int status;         // the exit status, or 128 + the signal that ended the process
    std::string errors; // what it wrote on standard error
    std::string output; // what it wrote on standard output
};

// Runs a program with the given arguments in `folder` and waits for it; kills it (status
// 128 + 9) when it runs longer than `time_limit`.
RunResult run(const std::string& program, const std::vector<std::string>& arguments,
              const std::filesystem::path& folder,
              std::chrono::seconds time_limit = std::chrono::seconds(120));

// A fresh temporary folder, removed with everything in it at the end of the test.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The names in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const std::string& content);
std::string read_file(const std::filesystem::path& path);

} // namespace converters_test
