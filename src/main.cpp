/*
 * Hands the command line to RunStartup and returns its exit code.
 */
#include "app/Startup.h"

int main(int argc, char** argv) { return brevan::RunStartup(argc, argv); }
