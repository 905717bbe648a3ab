/*
 * Turns each GIF into a black-and-white WPG: the conversion lambda decodes and dithers, and the
 * writer it returns only has to encode the result. The lambda captures nothing, so conversions
 * share no state through it.
 */
#include "cli/converter_main.h"
#include "imagelib/colour/dither.h"
#include "imagelib/gif/gif_reader.h"
#include "imagelib/writers/wpg_writer.h"

namespace {

const cli::ConverterInfo info{
    "Gif2wpg.exe", "FICHIER...",
    "Convertit la première image de chaque GIF en image WPG 1.0 noir et blanc (1 bit, tramée),\n"
    "écrite à côté du GIF sous son nom suivi de .wpg. Un fichier de ce nom déjà présent est\n"
    "gardé : l'image prend alors le premier nom libre « nom (2).wpg »...\n"
    "Un FICHIER peut être un motif avec * et ?, cherché sans égard à la casse.\n"
    "Les pixels transparents deviennent blancs, comme la partie de l'écran logique que l'image\n"
    "ne couvre pas. Les fichiers sont convertis sur tous les processeurs à la fois."};

} // namespace

int main(int argc, char** argv) {
    return cli::run_per_file(info, argc, argv, ".wpg", [](const std::filesystem::path& source) {
        // The decoded picture is a temporary that ends with this statement, so the writer carries
        // the dithered bitmap alone.
        auto bitmap = imagelib::dither_to_black_and_white(imagelib::read_gif_first_frame(source));
        return [bitmap = std::move(bitmap)](std::FILE* output) {
            imagelib::write_wpg(bitmap, output);
        };
    });
}
