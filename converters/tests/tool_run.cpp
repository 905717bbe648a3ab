/*
 * Runs a converter as a child process and gives the tests their temporary folders and whole-file
 * reading and writing. The child's standard error and output go to two files beside its working
 * folder, which are read back once it has ended and then removed.
 */
#include "tool_run.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace converters_test {

RunResult run(const std::string& program, const std::vector<std::string>& arguments,
              const std::filesystem::path& folder, std::chrono::seconds time_limit) {
    // Kept beside the folder, not in it, so that names() lists only what the test and the
    // converter put there. The folder's path must not end in a slash, or its filename would be
    // empty.
    const std::filesystem::path errors_file =
        folder.parent_path() / (folder.filename().string() + ".err");
    const std::filesystem::path output_file =
        folder.parent_path() / (folder.filename().string() + ".out");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // execvp needs a null pointer after the last argument. The other pointers refer to the
    // caller's strings, which outlive the call.
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Opened before chdir, so that a relative path still means the same place.
        const int errors = open(errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int output = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors < 0 || output < 0 || chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        dup2(errors, STDERR_FILENO);
        dup2(output, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit leaves the exit handlers and buffered output
        // copied from the test process alone.
        _exit(127);
    }
    // A converter that hangs is killed, so that the test fails instead of waiting for good.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // This wait blocks until the killed child is gone and sets status, which gives 128 + 9
            // = 137 below.
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                     read_file(errors_file), read_file(output_file)};
    std::filesystem::remove(errors_file);
    std::filesystem::remove(output_file);
    return result;
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "converters-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, hence the writable string; path_ takes the name only
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryFolder::names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // The order of directory_iterator is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    // The temporary stream is closed at the end of the statement, so a program started next sees
    // the whole content.
    std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

} // namespace converters_test
