/*
 * Runs the command-line tool on the arguments after the program name and exits with its result.
 */
#include "tools/zelkor9ctl/Ctl.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zelkor9::RunCtl(args, std::cout, std::cerr);
}
