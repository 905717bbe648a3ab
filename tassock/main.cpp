#include "frame/program.h"
#include "tassock/form1.h"

int main(int argc, char** argv) {
    return frame::runProgram<Form1>(argc, argv);
}
