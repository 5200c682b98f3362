#pragma once

namespace velkor {

// The program's entry: single instance, splash, main window.
int runProgram(int argc, char **argv);

}  // namespace velkor
