// A stand-in converter for the tests. Each run appends one record to "<its own path>.calls":
// its current folder, then each argument, every field ended by a NUL byte, the record ended
// by a newline. It converts nothing.
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    std::string record;
    char folder[4096];
    if (getcwd(folder, sizeof folder) != nullptr) {
        record += folder;
    }
    record.push_back('\0');
    for (int i = 1; i < argc; ++i) {
        record += argv[i];
        record.push_back('\0');
    }
    record.push_back('\n');
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return 1;
    }
    const std::string calls = std::string(self, static_cast<size_t>(length)) + ".calls";
    std::FILE* file = std::fopen(calls.c_str(), "ab");
    if (file == nullptr) {
        return 1;
    }
    std::fwrite(record.data(), 1, record.size(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}
