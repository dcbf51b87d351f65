/*
 * Hands the words after the program name to runMailTool.
 */
#include <iostream>

#include "tools/portiva-mail/mail_tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return portiva::runMailTool(args, std::cout, std::cerr);
}
