#pragma once
// rz-render from parsed options to a finished WAV file: reads the piece, loads the plug-in, applies
// the program file, program and parameters, renders block by block and reports.

#include <ostream>

#include "render/options.h"

namespace rzrender {

enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitInterrupted = 130 };

// Listings and the summary go to `out`; progress, warnings and errors to `err`.
int runRenderer(const RenderOptions& options, std::ostream& out, std::ostream& err);

// Asks a running render to stop at its next block; safe to call from a signal handler.
void requestStop();

}  // namespace rzrender
