/*
 * Runs Form1 as the program's window through the frame and returns the frame's result as the exit
 * code.
 */
#include "frame/program.h"
#include "tassock/form1.h"

int main(int argc, char** argv) {
    return frame::runProgram<Form1>(
        {"Tassock",
         "Tassock simplifie des fichiers GIF avec simplgif.exe, un seul ou tout un dossier,\n"
         "en fichiers numérotés dans C:\\Windows\\Temp."},
        argc, argv);
}
