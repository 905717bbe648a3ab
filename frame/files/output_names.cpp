#include "frame/files/output_names.h"

#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "oslib/name_pattern.h"
#include "oslib/numbered_name.h"
#include "oslib/utf8_path.h"

namespace frame::files {

namespace {

std::u32string folded(const QByteArray& name) {
    return oslib::CaseFreeName(name.toStdString()).folded;
}

} // namespace

OutputNames::OutputNames(const QString& folder) : folder_(folder) {}

void OutputNames::forgetFolder() {
    nativeFolder_.reset();
    present_.reset();
}

QString OutputNames::choose(const QString& name) {
    if (!nativeFolder_) {
        nativeFolder_ = paths::nativeName(folder_);
    }
    const QByteArray wanted = paths::encodeName(name);
    for (int number = 1;; ++number) {
        // The name travels as UTF-8 both ways: a path made from a plain string would read it in
        // Windows' ANSI code page.
        const std::u8string numbered =
            oslib::numbered_name(oslib::path_from_utf8(wanted.toStdString()), number).u8string();
        const QByteArray candidate(reinterpret_cast<const char*>(numbered.data()),
                                   static_cast<qsizetype>(numbered.size()));
        const auto own = given_.find(folded(candidate));
        if (own != given_.end()) {
            return own->second;
        }
        if (!takenByOther(candidate)) {
            return folder_ + QLatin1Char('\\') + paths::decodeName(candidate);
        }
    }
}

void OutputNames::given(const QString& path) {
    const QString name = path.sliced(path.lastIndexOf(QLatin1Char('\\')) + 1);
    given_.try_emplace(folded(paths::encodeName(name)), path);
}

} // namespace frame::files
