#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace oslib {

// A new version of a file, written in the target's folder without a name and given one only once
// complete (and, as a rule, on the disk): a reader never sees half a file, and a failure, a kill
// or a crash before then leaves every name as it was. Where the file system makes files without a
// name (O_TMPFILE), nothing is left behind whatever ends the process, even SIGKILL; elsewhere the
// file is made under a fresh hidden name beside the target, exclusively, never through a link.
// Either way it has the rights of any new file (0666 less the umask), and goes away when the
// staged file is discarded or destroyed before it is placed (a hidden name only as long as it
// still holds the file made here).
//
// Each call that can fail gives 0, or the system's error number (errno's). Paths are native, in
// UTF-8 on Windows, where the file has a hidden name that the system removes when the file is
// closed, also by a kill, until it is placed.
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

    // Gives the file the permissions of the regular file it is to replace, when there is one.
    void keep_target_mode();

    // The open file, to write in.
    int descriptor() const { return descriptor_; }
    // A buffered stream on it, which the staged file keeps and closes; nullptr with errno set
    // when none can be had.
    std::FILE* stream();
    // Where the hidden file lies, for one who must remove it where no destructor runs (a signal
    // handler); empty once placed, and for a file without a name.
    const std::string& hidden_path() const { return hidden_path_; }

    // Writes out what the stream holds and puts the file on the disk, then closes it (a file
    // without a name stays open until it has one); a file that fails here is removed. The placing
    // calls do it first when it has not been done.
    [[nodiscard]] int finish();
    // Gives the file the target's name, replacing what has it: a link of that name is replaced,
    // its target never touched. A file without a name is linked under the target's name when no
    // file has it; otherwise it takes a hidden one just before the rename (a SIGKILL between the
    // two calls leaves it there, complete).
    [[nodiscard]] int replace_target();
    // Gives the file the target's name, or the given name in the same folder, only while no file
    // has it; EEXIST when one does, and the staged file can then try another name.
    [[nodiscard]] int place_if_free();
    [[nodiscard]] int place_if_free(std::string_view name);

    // Closes and removes the hidden file now, when it has not been placed.
    void discard();

private:
    // Gives the file a fresh hidden name beside the target: `make` makes or links it under the
    // name given, and returns 0 or the system's error (EEXIST: another name is tried).
    int take_hidden_name(const std::function<int(const char* hidden_name)>& make);
    int link_unnamed_file(const char* name) const;
    int close_file();
    void forget_hidden_name();

    int folder_ = -1; // the target's folder (POSIX)
    int descriptor_ = -1;
    Sync sync_ = Sync::to_disk;
    std::FILE* stream_ = nullptr;
    std::vector<char> buffer_;
    std::string target_;      // as given
    std::string name_;        // the target's name in its folder
    std::string hidden_name_; // the hidden file's, empty when there is none
    std::string hidden_path_;
    bool unnamed_ = false;  // made without a name (O_TMPFILE)
    bool finished_ = false; // written out, still open since it has no name
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace oslib
