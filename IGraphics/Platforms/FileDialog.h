#pragma once
// Open and save dialogs through the desktop's own dialog program, zenity or kdialog, run as a
// child process. Choosing the program, its arguments and the reading of its answer are plain
// functions; Run puts them together.

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "IGraphicsStructs.h"

namespace iplug {
namespace igraphics {

class ModalPump;

struct FileDialogRequest {
    EFileAction action = EFileAction::Open;
    std::string folder;     // where the dialog opens; the home folder when empty
    std::string name;       // the proposed file name
    std::string extension;  // "fxp", or several separated by blanks; blank means any file
};

struct FileDialogAnswer {
    bool helperMissing = false;  // neither program is installed
    std::string file;            // the chosen full path; empty when cancelled
    std::string folder;          // the folder of that path
};

class FileDialog {
public:
    enum class Helper { NoHelper, Zenity, KDialog };

    // kdialog first on a KDE desktop, otherwise zenity, otherwise whichever is installed.
    static Helper ChooseHelper();
    // The package a user of this desktop should install to get file dialogs.
    static const char* PackageToInstall();
    static std::string MissingHelperMessage();

    static std::vector<std::string> Arguments(Helper helper, const FileDialogRequest& request);
    // A cancelled dialog (status 1), a helper that crashed or printed anything but one absolute
    // path give an empty answer. A saved file gets the extension when its name lacks it.
    static FileDialogAnswer ReadAnswer(const ChildProcess::Result& result, const FileDialogRequest& request);

    // Shows the dialog and waits for it while the pump keeps the editor alive.
    static FileDialogAnswer Run(const FileDialogRequest& request, ModalPump* pump);
};

}  // namespace igraphics
}  // namespace iplug
