#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace oslib {

// A new version of a file, written beside it under a fresh hidden name and given a name in its
// folder only once complete (and, as a rule, on the disk): a reader never sees half a file, and a
// failure, a kill or a crash before then leaves every name as it was. The hidden file is made
// exclusively, never through a link, with the rights of any new file (0666 less the umask); it
// goes away when the staged file is discarded or destroyed before it is placed, as long as that
// name still holds the file made here.
//
// Each call that can fail gives 0, or the system's error number.
class StagedFile {
public:
    // Whether the file is put on the disk (fsync) before it takes its name, or left to the
    // system's own writing. Either way the name goes from the old file to the new one in one
    // step; what fsync adds is that after a crash of the whole system the new name never holds
    // less than the complete file.
    enum class Sync { to_disk, left_to_system };

    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Makes the hidden file in the folder of target (a native path).
    [[nodiscard]] int create(std::string_view target, Sync sync = Sync::to_disk);

    // The open file, to write in.
    int descriptor() const { return descriptor_; }
    // A buffered stream on it, which the staged file keeps and closes; nullptr with errno set
    // when none can be had.
    std::FILE* stream();
    // Where the hidden file lies, for one who must remove it where no destructor runs (a signal
    // handler); empty once placed.
    const std::string& hidden_path() const { return hidden_path_; }

    // Writes out what the stream holds, puts the file on the disk and closes it; a file that
    // fails here is removed. The placing calls do it first when it has not been done.
    [[nodiscard]] int finish();
    // Gives the file the target's name, replacing what has it: a link of that name is replaced,
    // its target never touched.
    [[nodiscard]] int replace_target();
    // Gives the file the target's name, or the given name in the same folder, only while no file
    // has it; EEXIST when one does, and the staged file can then try another name.
    [[nodiscard]] int place_if_free();
    [[nodiscard]] int place_if_free(std::string_view name);

    // Closes and removes the hidden file now, when it has not been placed.
    void discard();

private:
    void forget_hidden_name();

    int folder_ = -1; // the target's folder
    int descriptor_ = -1;
    Sync sync_ = Sync::to_disk;
    std::FILE* stream_ = nullptr;
    std::vector<char> buffer_;
    std::string name_;        // the target's name in its folder
    std::string hidden_name_; // the hidden file's, empty when there is none
    std::string hidden_path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace oslib
