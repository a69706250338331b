#pragma once
// Helper programs (file dialogs, the browser launcher) run as child processes with an argument
// vector, never through a shell, so no file name or URL is ever read as shell syntax.

#include <string>
#include <vector>

namespace iplug {
namespace igraphics {

class ModalPump;

class ChildProcess {
public:
    struct Result {
        bool started = false;
        bool exited = false;  // false: killed by a signal, or its status was taken by someone else
        int exitStatus = -1;
        std::string output;  // standard output, whole
    };

    // The full path of an executable program found on $PATH, or "" when none is.
    static std::string FindOnPath(const std::string& program);

    // Runs the program (argv[0], looked up on $PATH) to its end, collecting its standard output.
    // While it runs the pump (if any) keeps the editor's window alive.
    static Result Run(const std::vector<std::string>& argv, ModalPump* pump);

    // Starts the program and lets it go: it is not waited for and leaves no zombie behind.
    // False when it is not installed or cannot be started.
    static bool StartDetached(const std::vector<std::string>& argv);

    // Standard output is read up to this size; a helper that prints more is answering garbage.
    static constexpr size_t kMaxOutput = 64 * 1024;
};

}  // namespace igraphics
}  // namespace iplug
