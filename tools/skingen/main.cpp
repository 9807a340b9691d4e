/*
 * Runs the skin generator on the arguments after the program name, then releases its text
 * resources before returning the generator's exit status.
 */
#include "tools/skingen/SkinDraw.h"
#include "tools/skingen/SkinGenerator.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = zelkor9::skins::RunSkingen(args, std::cout, std::cerr);
    zelkor9::skins::ReleaseTextResources();
    return status;
}
