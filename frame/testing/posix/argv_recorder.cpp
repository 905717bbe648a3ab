// A stand-in converter for the tests: each run records its current folder and its arguments
// (argv_record.h). It converts nothing.
#include "frame/testing/argv_record.h"

#include <unistd.h>

int main(int argc, char** argv) {
    char folder[4096];
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return 1;
    }
    return frame::testing::appendRecord(std::string(self, static_cast<size_t>(length)),
                                        getcwd(folder, sizeof folder) != nullptr ? folder : "",
                                        std::vector<std::string>(argv + 1, argv + argc));
}
