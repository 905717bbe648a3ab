#include "cli/atomic_output.h"

#include "imagelib/failure.h"
#include "oslib/error_texts.h"
#include "oslib/numbered_name.h"
#include "oslib/removal_on_signal.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace cli {

namespace {

[[noreturn]] void fail_writing(int error_number) {
    throw imagelib::Failure("écriture impossible : " + oslib::describe_error(error_number));
}

} // namespace

AtomicOutput::AtomicOutput(const std::filesystem::path& target, OutputKind kind) : target_(target) {
    {
        const oslib::SignalsHeldBack held;
        slot_ = oslib::take_removal_slot();
        // A converter's output is not waited for on the disk: its source stays as it was, the
        // rename is atomic (and a file renamed over another is written out first on ext4), and
        // waiting for each file would slow a folder's conversion by a fifth.
        const int error_number =
            staged_.create(target.string(), oslib::StagedFile::Sync::left_to_system);
        slot_ = oslib::fill_removal_slot(slot_, staged_.hidden_path());
        if (error_number != 0) {
            fail_writing(error_number);
        }
    }
    // A replaced file keeps its permissions; a new one has those of any new file.
    if (kind == OutputKind::replaces_target) {
        staged_.keep_target_mode();
    }
    stream_ = staged_.stream();
    if (stream_ == nullptr) {
        const int error_number = errno;
        staged_.discard();
        stop_watching();
        fail_writing(error_number);
    }
}

AtomicOutput::~AtomicOutput() {
    staged_.discard();
    stop_watching();
}

void AtomicOutput::stop_watching() {
    oslib::free_removal_slot(slot_);
    slot_ = -1;
}

void AtomicOutput::finish_writing() {
    stream_ = nullptr;
    if (const int error_number = staged_.finish()) {
        fail_writing(error_number);
    }
}

void AtomicOutput::replace_target() {
    finish_writing();
    // A file without a name takes a hidden one for the rename, which no handler would remove.
    const oslib::SignalsHeldBack held;
    if (const int error_number = staged_.replace_target()) {
        fail_writing(error_number);
    }
    stop_watching();
}

std::filesystem::path AtomicOutput::place_under_free_name() {
    finish_writing();
    for (int number = 1;; ++number) {
        const std::filesystem::path name = oslib::numbered_name(target_, number);
        const int error_number = staged_.place_if_free(name.filename().string());
        if (error_number == 0) {
            stop_watching();
            return name;
        }
        if (error_number != EEXIST) {
            fail_writing(error_number);
        }
    }
}

std::filesystem::path first_free_name(const std::filesystem::path& target) {
    for (int number = 1;; ++number) {
        const std::filesystem::path name = oslib::numbered_name(target, number);
        std::error_code unknown;
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, unknown))) {
            return name;
        }
    }
}

} // namespace cli
