#pragma once

#include "frame/files/folder_listing.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

// What the two sides of folder_listing.h (folder_listing.cpp, and folderContents in posix/ and
// windows/) share.
namespace frame::files {

// The failure of a folder that cannot be read, named as the user knows it.
[[noreturn]] void cannotRead(int error, const QString& shownFolder);

// The entries of folderContents, handed to its taker a batch at a time while it wants more.
class EntryBatches {
public:
    using Take = std::function<bool(std::vector<FolderEntry>&&)>;
    EntryBatches(std::size_t size, const Take& take) : size_(size), take_(take) {}

    // Whether the taker still wants entries.
    bool wanted() const { return wanted_; }
    void add(FolderEntry&& entry);
    // Hands over the last batch, once the folder has been read whole.
    void finish();

private:
    std::size_t size_;
    const Take& take_;
    std::vector<FolderEntry> batch_;
    bool wanted_ = true;
};

} // namespace frame::files
