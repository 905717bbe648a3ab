/*
 * Starts the program by handing Form1, a name and a French description to runProgram, whose result
 * becomes the exit status.
 */
#include "frame/program.h"
#include "ravelin/form1.h"

int main(int argc, char** argv) {
    return frame::runProgram<Form1>(
        {"Ravelin",
         "Ravelin convertit des images GIF en BMP avec Gif2bmp.exe, une à une ou tout un\n"
         "dossier, avec un aperçu ; les BMP vont dans C:\\Windows\\Temp\\GifBmp."},
        argc, argv);
}
