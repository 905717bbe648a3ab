// A stand-in converter for the tests: each run records its current folder and its arguments
// (argv_record.h), in UTF-8, as the C runtime splits the wide command line (wmain's). It
// converts nothing.
#include "frame/testing/argv_record.h"
#include "oslib/windows/wide_names.h"

#include <filesystem>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(oslib::windows::utf8_of(argv[i]));
    }
    std::error_code error;
    // The record file's name goes to fopen in the ANSI code page: the tests' folders are ASCII.
    return frame::testing::appendRecord(
        oslib::windows::utf8_of(self),
        oslib::windows::utf8_of(std::filesystem::current_path(error).native()), arguments);
}
