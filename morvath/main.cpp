/*
 * Hands Form1, with the program's name and description, to frame::runProgram, whose result becomes
 * the exit code.
 */
#include "frame/program.h"
#include "morvath/form1.h"

int main(int argc, char** argv) {
    return frame::runProgram<Form1>(
        {"Morvath", "Morvath convertit une image GIF en image WPG noir et blanc avec Gif2wpg.exe,\n"
                    "à côté du fichier choisi."},
        argc, argv);
}
