#include "cli/converter_main.h"

#include "cli/atomic_output.h"
#include "cli/file_patterns.h"
#include "imagelib/failure.h"
#include "imagelib/parallel_work.h"
#include "oslib/command_line.h"
#include "oslib/error_texts.h"
#include "oslib/started_name.h"
#include "oslib/utf8_path.h"

#include <algorithm>
#include <clocale>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <variant>
#include <vector>

#ifndef CONVIMAGES_VERSION
#define CONVIMAGES_VERSION "0"
#endif

namespace cli {

namespace {

constexpr int status_done = 0;
constexpr int status_failed = 1;
constexpr int status_usage = 2;

void print_help(const ConverterInfo& info) {
    std::cout << "Utilisation : " << info.name << ' ' << info.usage << "\n\n"
              << info.about << "\n\nOptions :\n"
              << (info.options != nullptr ? info.options : "")
              << "  --help     affiche cette aide\n"
                 "  --version  affiche la version\n\n"
                 "Statut de sortie : 0 quand tout est converti, 1 quand un fichier a échoué,\n"
                 "2 quand la ligne de commande est fausse.\n";
}

void report_failure(const ConverterInfo& info, const std::string& file, const std::string& reason) {
    std::cerr << info.name << " : " << file << " : " << reason << '\n';
}

struct Arguments {
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
};

// Only --help, --version and the converter's own options are options; every other argument,
// one that starts with '-' included, is a file. An empty argument names nothing and is dropped.
Arguments read_arguments(int argc, char** argv, const OptionReader& read_option) {
    Arguments arguments;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--help") {
            arguments.help = true;
        } else if (argument == "--version") {
            arguments.version = true;
        } else if (!argument.empty() && !(read_option && read_option(argument))) {
            arguments.files.push_back(argument);
        }
    }
    return arguments;
}

// A failed step: the file it concerns and the French reason.
struct Problem {
    std::string file;
    std::string reason;
    bool in_output = false; // about the output being written
};

// Runs one conversion step about `file`; returns what went wrong, if anything.
std::optional<Problem> problem_in(const std::string& file, const std::function<void()>& step) {
    try {
        step();
        return std::nullopt;
    } catch (const imagelib::Failure& failure) {
        return Problem{file, failure.what()};
    } catch (const std::bad_alloc&) {
        return Problem{file, "mémoire insuffisante"};
    } catch (const std::filesystem::filesystem_error& error) {
        return Problem{file, oslib::describe_error(error.code().value())};
    }
}

// Parses the command line and handles --help, --version and usage errors; returns the file
// arguments, or the status to exit with.
std::variant<std::vector<std::string>, int> prepare(const ConverterInfo& info, int argc,
                                                    char** argv, const OptionReader& read_option,
                                                    std::size_t wanted_files) {
    std::setlocale(LC_ALL, "");
    try {
        Arguments arguments = read_arguments(argc, argv, read_option);
        if (arguments.help) {
            print_help(info);
            return status_done;
        }
        if (arguments.version) {
            std::cout << info.name << ' ' << CONVIMAGES_VERSION << '\n';
            return status_done;
        }
        if (arguments.files.empty()) {
            throw UsageError("aucun fichier indiqué");
        }
        if (wanted_files != 0 && arguments.files.size() != wanted_files) {
            throw UsageError("il faut exactement " + std::to_string(wanted_files) +
                             " fichiers, et non " + std::to_string(arguments.files.size()));
        }
        return std::move(arguments.files);
    } catch (const UsageError& error) {
        std::cerr << info.name << " : " << error.what() << "\nUtilisation : " << info.name << ' '
                  << info.usage << "\n(" << info.name << " --help pour l'aide)\n";
        return status_usage;
    }
}

std::filesystem::path output_beside(const std::filesystem::path& source,
                                    const std::string& extension) {
    std::filesystem::path output = source.parent_path() / source.stem();
    output += extension;
    return output;
}

// Reads the source and writes the result under a temporary name: a failure to read names the
// source, a failure to write names the output.
std::optional<Problem> convert(const Conversion& conversion, const std::filesystem::path& source,
                               const std::filesystem::path& target, OutputKind kind,
                               std::unique_ptr<AtomicOutput>& output) {
    WriteStep write;
    if (auto problem = problem_in(source.string(), [&] { write = conversion(source); })) {
        return problem;
    }
    auto problem = problem_in(target.string(), [&] {
        output = std::make_unique<AtomicOutput>(target, kind);
        write(output->stream());
        output->finish_writing();
    });
    if (problem) {
        problem->in_output = true;
    }
    return problem;
}

// Whether `target` is the file `source` itself, by identity: the same name, another spelling of it,
// a symbolic link to it or another hard link of it. Replacing it would destroy the source, or
// make its other name lose the picture.
bool same_file(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::error_code error;
    return std::filesystem::equivalent(source, target, error) && !error;
}

} // namespace

int run_source_target(const ConverterInfo& declared, int argc, char** argv,
                      const Conversion& conversion) {
    oslib::use_utf8_console();
    oslib::CommandLine command_line(argc, argv);
    ConverterInfo info = declared;
    info.name = oslib::started_name(command_line.argc(), command_line.argv(), declared.name);
    auto prepared = prepare(info, command_line.argc(), command_line.argv(), nullptr, 2);
    if (const int* status = std::get_if<int>(&prepared)) {
        return *status;
    }
    const auto& files = std::get<std::vector<std::string>>(prepared);
    if (same_file(oslib::path_from_utf8(files[0]), oslib::path_from_utf8(files[1]))) {
        report_failure(info, files[1],
                       "la cible est le fichier source lui-même, qui ne sera pas remplacé");
        return status_failed;
    }
    std::unique_ptr<AtomicOutput> output;
    std::optional<Problem> problem =
        convert(conversion, oslib::path_from_utf8(files[0]), oslib::path_from_utf8(files[1]),
                OutputKind::replaces_target, output);
    if (!problem) {
        problem = problem_in(files[1], [&] { output->replace_target(); });
    }
    if (problem) {
        report_failure(info, problem->file, problem->reason);
    }
    return problem ? status_failed : status_done;
}

int run_per_file(const ConverterInfo& declared, int argc, char** argv, const std::string& extension,
                 const Conversion& conversion, const OptionReader& read_option) {
    oslib::use_utf8_console();
    oslib::CommandLine command_line(argc, argv);
    ConverterInfo info = declared;
    info.name = oslib::started_name(command_line.argc(), command_line.argv(), declared.name);
    auto prepared = prepare(info, command_line.argc(), command_line.argv(), read_option, 0);
    if (const int* status = std::get_if<int>(&prepared)) {
        return *status;
    }
    bool all_done = true;
    // Every pattern is expanded before the first conversion, so that outputs never join a list.
    // An argument that names nothing keeps its place (an empty source), for its message.
    std::vector<std::filesystem::path> sources;
    std::vector<std::optional<Problem>> problems;
    for (const std::string& argument : std::get<std::vector<std::string>>(prepared)) {
        auto problem = problem_in(argument, [&] {
            for (const auto& source : expand_argument(argument)) {
                if (std::find(sources.begin(), sources.end(), source) == sources.end()) {
                    sources.push_back(source);
                    problems.emplace_back();
                }
            }
        });
        if (problem) {
            sources.emplace_back();
            problems.push_back(std::move(problem));
        }
    }
    // Sources are converted on every core, each into a temporary file; the files are then named
    // in the sources' order, so that the free names and the messages come as one by one.
    std::vector<std::unique_ptr<AtomicOutput>> outputs(sources.size());
    const auto target_of = [&](std::size_t item) {
        return output_beside(sources[item], extension);
    };
    imagelib::run_batch(
        sources.size(),
        [&](std::size_t item) {
            if (!problems[item]) {
                problems[item] = convert(conversion, sources[item], target_of(item),
                                         OutputKind::takes_free_name, outputs[item]);
            }
        },
        [&](std::size_t item) {
            if (!problems[item]) {
                problems[item] = problem_in(target_of(item).string(),
                                            [&] { outputs[item]->place_under_free_name(); });
                if (problems[item]) {
                    problems[item]->in_output = true;
                }
            }
            outputs[item].reset();
            // The name the output was to take, now that the earlier ones have theirs.
            if (problems[item] && problems[item]->in_output) {
                problems[item]->file = first_free_name(target_of(item)).string();
            }
            if (problems[item]) {
                report_failure(info, problems[item]->file, problems[item]->reason);
                all_done = false;
            }
        });
    return all_done ? status_done : status_failed;
}

} // namespace cli
