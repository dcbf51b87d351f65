/*
 * Passes the arguments after the program name to runEvalCommand.
 */
#include <iostream>

#include "tools/portiva-eval/eval_command.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return portiva::runEvalCommand(args, std::cout, std::cerr);
}
