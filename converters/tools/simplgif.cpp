#include "cli/converter_main.h"
#include "imagelib/colour/backdrop.h"
#include "imagelib/gif/gif_reader.h"
#include "imagelib/gif/gif_writer.h"

namespace {

const cli::ConverterInfo info{
    "simplgif.exe", "SOURCE CIBLE",
    "Écrit dans le fichier CIBLE, qui est remplacé, un GIF simple tiré de la première image du\n"
    "GIF SOURCE telle qu'elle paraît sur son écran logique : une seule image non entrelacée qui\n"
    "couvre l'écran, une table de couleurs globale, aucune autre extension ; GIF87a, sauf si la\n"
    "transparence demande GIF89a. La partie de l'écran que l'image ne couvre pas est\n"
    "transparente ; quand l'image emploie ses 256 couleurs sans transparence, la couleur dont la\n"
    "fusion avec sa plus proche voisine change le moins l'image lui cède ses pixels et devient\n"
    "la couleur transparente."};

} // namespace

int main(int argc, char** argv) {
    return cli::run_source_target(info, argc, argv, [](const std::filesystem::path& source) {
        auto picture = imagelib::read_gif_first_frame(source);
        imagelib::make_backdrop_transparent(picture);
        return [picture = std::move(picture)](std::FILE* output) {
            imagelib::write_gif(picture, output);
        };
    });
}
