#pragma once

// The benchmark binary runs itself as a child process to measure a first set-up from scratch.
bool isFirstSetupChild(int argc, char** argv);
int runFirstSetupChild();
