/*
 * Hands the program's arguments to RenvoxMain and returns its status.
 */
#include "renvox/renvox.h"

int main(int argc, char** argv) { return RenvoxMain(argc, argv); }
