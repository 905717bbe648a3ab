/*
 * Checks the two ways of reading a folder against real entries in a temporary one. FolderListing
 * is pulled: first takes a pattern and gives a name, then next is called until it gives an empty
 * one. folderContents pushes instead, handing batches of entries to a callback, which the test
 * gathers in a map by name because it relies on no order. Symbolic links are checked only where
 * the system really made them.
 */
#include "frame/failure.h"
#include "frame/files/folder_listing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <windows.h>

namespace {

using frame::files::FolderEntry;

QString in(const QTemporaryDir& folder, const QString& name) {
    return QDir::toNativeSeparators(folder.filePath(name));
}

// A failed ASSERT here leaves only this helper, not the test that called it. The file is flushed
// and closed when it goes out of scope, so the bytes are on view to the code under test.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The batch listing: matching regular files in any case, in the case-free order, hidden names
// left out.
TEST(WindowsFolderListing, ListsMatchingFilesInOrder) {
    QTemporaryDir folder;
    for (const char* name : {"p10.gif", "B.GIF", "a.gif", ".cache.gif", "note.txt"}) {
        write(in(folder, name), "GIF");
    }
    ASSERT_TRUE(QDir().mkdir(in(folder, "dossier.gif")));
    frame::files::FolderListing listing;
    // The first name goes in unchecked: if nothing matched, the list would hold one empty string
    // and the comparison below would fail.
    QStringList names{listing.first(in(folder, "*.gif"))};
    for (QString name = listing.next(); !name.isEmpty(); name = listing.next()) {
        names << name;
    }
    // An order by character code would put "B.GIF" first, since capitals come before small
    // letters. The folder dossier.gif matches the pattern but is left out.
    EXPECT_EQ(names, QStringList({"a.gif", "B.GIF", "p10.gif"}));
    EXPECT_TRUE(listing.refused().isEmpty());
}

// The dialog's view of a folder: every entry, hidden ones too, with its kind, size and time; a
// link as what it leads to, and as a link when it leads nowhere.
TEST(WindowsFolderContents, EveryEntryWithItsKindInBatches) {
    QTemporaryDir folder;
    write(in(folder, "chat.gif"), "GIF89a");
    write(in(folder, ".cache"), "");
    ASSERT_TRUE(QDir().mkdir(in(folder, "Images")));
    // Where the system makes symbolic links (Wine 8 answers without making one).
    CreateSymbolicLinkW(reinterpret_cast<const wchar_t*>(in(folder, "lien.gif").utf16()),
                        reinterpret_cast<const wchar_t*>(in(folder, "chat.gif").utf16()), 0);
    // This link's target is never created, so it leads nowhere.
    CreateSymbolicLinkW(reinterpret_cast<const wchar_t*>(in(folder, "perdu.gif").utf16()),
                        reinterpret_cast<const wchar_t*>(in(folder, "absent.gif").utf16()), 0);
    // The attributes are those of the link itself, so a link without a target still counts as
    // made. This probe decides, not the results of the calls above.
    const bool links =
        GetFileAttributesW(reinterpret_cast<const wchar_t*>(in(folder, "perdu.gif").utf16())) !=
        INVALID_FILE_ATTRIBUTES;
    std::map<QString, FolderEntry> entries;
    int batches = 0;
    frame::files::folderContents(folder.path(), 2, [&](std::vector<FolderEntry>&& batch) {
        ++batches;
        EXPECT_LE(batch.size(), 2u);
        for (FolderEntry& entry : batch) {
            // The name is still whole when it serves as the key: std::move only casts, and the
            // entry is emptied by the assignment, after the lookup.
            entries[entry.name] = std::move(entry);
        }
        return true;
    });
    // chat.gif, .cache and Images make three, the two links five; "." and ".." are not among them.
    ASSERT_EQ(entries.size(), links ? 5u : 3u);
    // With at most two entries in a batch, even three entries need two batches.
    EXPECT_GE(batches, 2);
    EXPECT_FALSE(entries["chat.gif"].folder);
    EXPECT_EQ(entries["chat.gif"].type, S_IFREG);
    EXPECT_EQ(entries["chat.gif"].size, 6);
    // The time may differ from now by a minute either way, which leaves room for a slow run.
    EXPECT_LE(std::abs(entries["chat.gif"].modified.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_TRUE(entries["Images"].folder);
    EXPECT_EQ(entries["Images"].type, S_IFDIR);
    // Looked up with contains, because the brackets would add an empty entry for a missing name.
    EXPECT_TRUE(entries.contains(".cache"));
    if (links) {
        EXPECT_EQ(entries["lien.gif"].type, S_IFREG);
        // The six bytes of "GIF89a" in chat.gif: the size is the target's, not the link's own.
        EXPECT_EQ(entries["lien.gif"].size, 6);
        EXPECT_NE(entries["perdu.gif"].type, S_IFREG);
        EXPECT_FALSE(entries["perdu.gif"].folder);
    }

    try {
        // A missing folder must be told from an empty one, so it throws instead of giving no
        // batch.
        frame::files::folderContents(in(folder, "absent"), 2, [](auto&&) { return true; });
        ADD_FAILURE() << "a missing folder was read";
    } catch (const frame::Failure& failure) {
        EXPECT_EQ(failure.number(), ENOENT);
    }
}

} // namespace
