/*
 * Starts the program and returns runProgram's exit code to the system.
 */
#include "shell/startup.h"

int main(int argc, char **argv)
{
    return velkor::runProgram(argc, argv);
}
