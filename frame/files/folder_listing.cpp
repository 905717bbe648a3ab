#include "frame/files/folder_listing.h"

#include "frame/failure.h"
#include "frame/files/listing_system.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "oslib/matching_files.h"

#include <algorithm>
#include <string>
#include <vector>

namespace frame::files {

void cannotRead(int error, const QString& shownFolder) {
    throw Failure::fromErrno(error, QStringLiteral("Impossible de lire le dossier"), shownFolder);
}

void EntryBatches::add(FolderEntry&& entry) {
    batch_.push_back(std::move(entry));
    if (batch_.size() >= size_) {
        wanted_ = take_(std::move(batch_));
        batch_.clear();
    }
}

void EntryBatches::finish() {
    if (wanted_ && !batch_.empty()) {
        take_(std::move(batch_));
    }
}

QString FolderListing::first(const QString& pattern) {
    names_.clear();
    refused_.clear();
    position_ = 0;

    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('\\'));
    const QString folder = slash < 0 ? QString() : pattern.left(std::max<qsizetype>(slash, 1));
    const QString glob = pattern.mid(slash + 1);
    const QString nativeFolder = folder.isEmpty() ? QStringLiteral(".") : paths::toNative(folder);
    nativeFolder_ = nativeFolder;

    std::vector<oslib::CaseFreeName> found;
    if (const int error = oslib::matching_files(paths::encodeName(nativeFolder).toStdString(),
                                                paths::encodeName(glob).toStdString(),
                                                oslib::HiddenNames::skipped, found)) {
        cannotRead(error, folder.isEmpty() ? QStringLiteral(".") : folder);
    }
    // A name holding a backslash cannot be written in the programs' form: it is refused rather
    // than handed out as a path that names another file.
    const auto refusedFrom =
        std::stable_partition(found.begin(), found.end(), [](const oslib::CaseFreeName& name) {
            return name.name.find('\\') == std::string::npos;
        });
    for (auto name = refusedFrom; name != found.end(); ++name) {
        refused_.append(paths::decodeName(name->name));
    }
    found.erase(refusedFrom, found.end());
    names_.reserve(static_cast<qsizetype>(found.size()));
    for (const oslib::CaseFreeName& name : found) {
        names_.append(paths::decodeName(name.name));
    }
    return next();
}

paths::UnwritableName FolderListing::refusal() const {
    QStringList nativePaths;
    for (const QString& name : refused_) {
        nativePaths << nativeFolder_ + QLatin1Char('/') + name;
    }
    return paths::UnwritableName(nativePaths);
}

QString FolderListing::next() {
    return position_ < names_.size() ? names_[position_++] : QString();
}

} // namespace frame::files
