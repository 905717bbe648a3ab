/*
 * Converts one GIF to one BMP in two steps: the outer lambda decodes the source, then returns a
 * writer that owns the picture and produces the bytes once it is given an output.
 */
#include "cli/converter_main.h"
#include "imagelib/gif/gif_reader.h"
#include "imagelib/writers/bmp_writer.h"

#include <filesystem>

namespace {

const cli::ConverterInfo info{
    "Gif2bmp.exe", "SOURCE CIBLE",
    "Écrit la première image du GIF SOURCE, telle qu'elle paraît sur son écran logique, en BMP\n"
    "24 bits dans le fichier CIBLE, qui est remplacé. Les pixels transparents deviennent blancs,\n"
    "comme la partie de l'écran logique que l'image ne couvre pas.\n"
    "Le BMP est toujours plus long que le GIF source."};

} // namespace

int main(int argc, char** argv) {
    return cli::run_source_target(info, argc, argv, [](const std::filesystem::path& source) {
        auto picture = imagelib::read_gif_first_frame(source);
        // The calling program takes the output for complete once it outgrows the GIF.
        const auto source_size = std::filesystem::file_size(source) + 1;
        // source_size already includes the extra byte: for a GIF of 1000 bytes write_bmp receives
        // 1001.
        return [picture = std::move(picture), source_size](std::FILE* output) {
            imagelib::write_bmp(picture, output, source_size);
        };
    });
}
