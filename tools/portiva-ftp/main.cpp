/*
 * Passes the arguments after the program name to runFtpTool.
 */
#include <iostream>

#include "tools/portiva-ftp/ftp_tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return portiva::runFtpTool(args, std::cout, std::cerr);
}
