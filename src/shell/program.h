// The editor's entry point, shared by krantel and krantel-replay.
#pragma once

int KrantelMain(int argc, char** argv);
