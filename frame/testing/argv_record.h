#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace frame::testing {

// What the stand-in converter leaves of each run, appended to "<its own path>.calls": its
// current folder, then each argument, every field ended by a NUL byte, the record ended by a
// newline. Returns the stand-in's exit status: 0 once the record is written.
inline int appendRecord(const std::string& self, const std::string& folder,
                        const std::vector<std::string>& arguments) {
    std::string record = folder;
    record.push_back('\0');
    for (const std::string& argument : arguments) {
        record += argument;
        record.push_back('\0');
    }
    record.push_back('\n');
    std::FILE* file = std::fopen((self + ".calls").c_str(), "ab");
    if (file == nullptr) {
        return 1;
    }
    std::fwrite(record.data(), 1, record.size(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}

} // namespace frame::testing
