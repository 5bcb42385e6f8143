/*
 * Hands the arguments to run and exits with its result.
 */
#include "launcher.h"

int main(int argc, char** argv)
{
    return transformlauncher::run(argc, argv);
}
