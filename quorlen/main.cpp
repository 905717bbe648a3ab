#include "frame/program.h"
#include "quorlen/form1.h"

int main(int argc, char** argv) {
    return frame::runProgram<Form1>(
        {"Quorlen",
         "Quorlen convertit un GIF en JPEG à la qualité choisie (Gif2Jpg.exe), ou un JPEG en\n"
         "GIF (Jpg2Gif.exe), à côté du fichier choisi. Un FICHIER .gif donne un JPEG à\n"
         "la qualité du curseur, un FICHIER .jpg ou .jpeg un GIF."},
        argc, argv);
}
