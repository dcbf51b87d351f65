// The transfer runner `portiva` (see runner_program.h).
#include "runner/app/runner_program.h"

int main(int argc, char** argv) {
    return portiva::runPortiva(argc, argv);
}
