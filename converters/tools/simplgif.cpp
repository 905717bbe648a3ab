#include "converter_main.h"
#include "gif_reader.h"
#include "gif_writer.h"

namespace {

const imagelib::ConverterInfo info{
    "simplgif.exe", "SOURCE CIBLE",
    "Écrit dans le fichier CIBLE, qui est remplacé, un GIF simple tiré de la première image du\n"
    "GIF SOURCE telle qu'elle paraît sur son écran logique : une seule image non entrelacée qui\n"
    "couvre l'écran, une table de couleurs globale, aucune autre extension ; GIF87a, sauf si la\n"
    "transparence demande GIF89a."};

} // namespace

int main(int argc, char** argv) {
    return imagelib::run_source_target(info, argc, argv, [](const std::filesystem::path& source) {
        auto picture = imagelib::read_gif_first_frame(source);
        return [picture = std::move(picture)](std::FILE* output) {
            imagelib::write_gif(picture, output);
        };
    });
}
