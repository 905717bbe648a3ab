/*
 * Turns each JPEG into a GIF by decoding it, reducing it to a palette and handing the result to a
 * writer. The reduction has to come before the writing, since a GIF colour table holds 256 entries
 * at most.
 */
#include "cli/converter_main.h"
#include "imagelib/colour/quantiser.h"
#include "imagelib/gif/gif_writer.h"
#include "imagelib/jpeg/jpeg_reader.h"

namespace {

const cli::ConverterInfo info{
    "Jpg2Gif.exe", "FICHIER...",
    "Convertit chaque JPEG en GIF de 256 couleurs au plus (palette choisie par libimagequant,\n"
    "tramage de Floyd-Steinberg), écrit à côté du JPEG sous son nom suivi de .gif. Une image de\n"
    "256 couleurs au plus, une image en gris par exemple, les garde exactement. Un fichier de\n"
    "ce nom déjà présent est gardé : le GIF prend alors le premier nom libre « nom (2).gif »...\n"
    "L'orientation EXIF du JPEG est appliquée. Un JPEG dont les données s'arrêtent avant la fin\n"
    "de l'image est refusé comme tronqué.\n"
    "Un FICHIER peut être un motif avec * et ?, cherché sans égard à la casse.\n"
    "Les fichiers sont convertis sur tous les processeurs à la fois."};

} // namespace

int main(int argc, char** argv) {
    return cli::run_per_file(info, argc, argv, ".gif", [](const std::filesystem::path& source) {
        // Both costly steps run here, before a writer exists; a failure thrown by either therefore
        // comes before write_gif has put out a single byte.
        auto picture = imagelib::quantise(imagelib::read_jpeg(source));
        return [picture = std::move(picture)](std::FILE* output) {
            imagelib::write_gif(picture, output);
        };
    });
}
