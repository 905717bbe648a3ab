/*
 * Converts each GIF named on the command line to a JPEG at one common quality. An argument lambda
 * fills the optional quality, and the conversion lambda reads the same variable by reference, so
 * the options have to be read before the first file is converted. Each conversion decodes first,
 * then returns a writer holding the picture and the quality.
 */
#include "cli/converter_main.h"
#include "imagelib/gif/gif_reader.h"
#include "imagelib/jpeg/jpeg_writer.h"

#include <optional>
#include <string>

namespace {

constexpr int default_quality = 75;

const cli::ConverterInfo info{
    "Gif2Jpg.exe", "[-qN] FICHIER...",
    "Convertit la première image de chaque GIF en JPEG de qualité N (0 à 100, 75 par défaut),\n"
    "écrit à côté du GIF sous son nom suivi de .jpg. Un fichier de ce nom déjà présent est\n"
    "gardé : le JPEG prend alors le premier nom libre « nom (2).jpg », « nom (3).jpg »...\n"
    "Un FICHIER peut être un motif avec * et ?, cherché sans égard à la casse.\n"
    "Les pixels transparents deviennent blancs, comme la partie de l'écran logique que l'image\n"
    "ne couvre pas. Les fichiers sont convertis sur tous les processeurs à la fois.",
    "  -qN        qualité JPEG, de 0 à 100 (une seule fois)\n"};

// -q followed by 0 to 100 in decimal digits, given once.
bool read_quality(const std::string& argument, std::optional<int>& quality) {
    if (!argument.starts_with("-q")) {
        return false;
    }
    const std::string digits = argument.substr(2);
    // The order matters: std::stoi throws on an empty string and on a number too large for int,
    // and would accept a sign. So "-q100" passes, "-q101" fails the last test and "-q1000" fails
    // on its length.
    const bool valid = !digits.empty() && digits.size() <= 3 &&
                       digits.find_first_not_of("0123456789") == std::string::npos &&
                       std::stoi(digits) <= 100;
    if (!valid) {
        // A file may bear such a name; only a name that exists is taken as one.
        if (std::filesystem::exists(argument)) {
            return false;
        }
        throw cli::UsageError("qualité invalide « " + argument +
                              " » : il faut -q suivi d'un nombre de 0 à 100");
    }
    // The optional tells "not given" from any value, so even "-q80 -q80" is refused.
    if (quality) {
        throw cli::UsageError("la qualité est donnée deux fois (-q" + std::to_string(*quality) +
                              " puis " + argument + ")");
    }
    quality = std::stoi(digits);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<int> quality;
    return cli::run_per_file(
        info, argc, argv, ".jpg",
        [&quality](const std::filesystem::path& source) {
            auto picture = imagelib::read_gif_first_frame(source);
            // The writer keeps its own int, 75 when no -q was read.
            return [picture = std::move(picture), quality = quality.value_or(default_quality)](
                       std::FILE* output) { imagelib::write_jpeg(picture, quality, output); };
        },
        [&quality](const std::string& argument) { return read_quality(argument, quality); });
}
