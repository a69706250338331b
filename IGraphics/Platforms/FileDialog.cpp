/*
 * Builds an argument vector for zenity or kdialog from a request, runs it with ChildProcess::Run
 * and turns the program's standard output into an answer. ChooseHelper picks the program from the
 * desktop's environment variables and from what is found on PATH. Arguments and ReadAnswer both
 * read the request's extension text through Extensions, so the filter the dialog shows and the
 * extension added on save come from the same list. When neither program is found, Run returns an
 * answer flagged helperMissing and starts nothing.
 */
#include "FileDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace iplug {
namespace igraphics {
namespace {

bool OnKdeDesktop() {
    const char* fullSession = std::getenv("KDE_FULL_SESSION");
    if (fullSession && std::strcmp(fullSession, "true") == 0) return true;
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // Any value that contains KDE anywhere counts, not only one that is exactly KDE.
    return desktop && std::strstr(desktop, "KDE") != nullptr;
}

bool Installed(const char* program) { return !ChildProcess::FindOnPath(program).empty(); }

// "fxp", ".fxp", "*.fxp fxb" all name extensions; blanks, commas and semicolons separate them.
std::vector<std::string> Extensions(const std::string& text) {
    std::vector<std::string> extensions;
    size_t start = 0;
    // '*' and '.' are skipped only where a token starts. For "*.fxp fxb", the token starts at 2
    // and ends at the blank at 5, giving "fxp"; the next starts at 6 and runs to the end, giving
    // "fxb". A dot inside a token, as in "tar.gz", stays.
    while ((start = text.find_first_not_of(" ,;*.", start)) != std::string::npos) {
        // When no separator follows, npos becomes the text's size, so the last token runs to the
        // end.
        const size_t end = std::min(text.find_first_of(" ,;", start), text.size());
        extensions.push_back(text.substr(start, end - start));
        start = end;
    }
    return extensions;
}

std::string Patterns(const std::vector<std::string>& extensions) {
    std::string patterns;
    // {"fxp", "fxb"} gives "*.fxp *.fxb". An empty list gives "", and then no filter argument is
    // added.
    for (const std::string& extension : extensions) patterns += (patterns.empty() ? "*." : " *.") + extension;
    return patterns;
}

std::string StartFolder(const FileDialogRequest& request) {
    if (!request.folder.empty()) return request.folder;
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// The folder with a separator, then the name: a folder alone opens the dialog inside it.
std::string StartPath(const FileDialogRequest& request) {
    std::string path = StartFolder(request);
    // back() is safe here because StartFolder never returns an empty string: it falls back to HOME
    // and then to "/".
    if (path.back() != '/') path += '/';
    return path + request.name;
}

bool EndsWithExtension(const std::string& file, const std::string& extension) {
    // At least one character must come before the dot, so ".fxp" with extension "fxp" does not
    // count as ending in it and gets ".fxp" added on save.
    if (file.size() <= extension.size() + 1) return false;
    const size_t dot = file.size() - extension.size() - 1;
    if (file[dot] != '.') return false;
    for (size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(file[dot + 1 + i])) !=
            std::tolower(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}

// One absolute path on one line, naming a file rather than a folder.
bool IsPlainPath(const std::string& line) {
    // The NUL is included by giving the length 3. A newline anywhere means more than one path, and
    // "/" alone is refused by the size check.
    return line.size() > 1 && line.front() == '/' && line.back() != '/' &&
           line.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

}  // namespace

FileDialog::Helper FileDialog::ChooseHelper() {
    // On KDE, kdialog wins only when it is installed. Elsewhere zenity is tried first.
    if (OnKdeDesktop() && Installed("kdialog")) return Helper::KDialog;
    if (Installed("zenity")) return Helper::Zenity;
    if (Installed("kdialog")) return Helper::KDialog;
    return Helper::NoHelper;
}

const char* FileDialog::PackageToInstall() { return OnKdeDesktop() ? "kdialog" : "zenity"; }

std::string FileDialog::MissingHelperMessage() {
    return std::string(
               "Opening and saving files needs a file dialog program, and none was found.\n"
               "Please install the package \"") +
           PackageToInstall() + "\".";
}

std::vector<std::string> FileDialog::Arguments(Helper helper, const FileDialogRequest& request) {
    const bool save = request.action == EFileAction::Save;
    const std::string title = save ? "Save File" : "Open File";
    const std::string patterns = Patterns(Extensions(request.extension));
    std::vector<std::string> arguments;
    if (helper == Helper::Zenity) {
        arguments = {"zenity", "--file-selection", "--title=" + title};
        if (save) arguments.insert(arguments.end(), {"--save", "--confirm-overwrite"});
        arguments.push_back("--filename=" + StartPath(request));
        if (!patterns.empty()) arguments.push_back("--file-filter=" + patterns);
    } else if (helper == Helper::KDialog) {
        // kdialog takes the start path, and after it the filter, as plain arguments following the
        // mode flag.
        arguments = {"kdialog", "--title", title, save ? "--getsavefilename" : "--getopenfilename", StartPath(request)};
        if (!patterns.empty()) arguments.push_back(patterns);
    }
    return arguments;
}

FileDialogAnswer FileDialog::ReadAnswer(const ChildProcess::Result& result, const FileDialogRequest& request) {
    FileDialogAnswer answer;
    // Output of kMaxOutput bytes or more was cut short by the reader, so it cannot be trusted as a
    // path.
    if (!result.exited || result.exitStatus != 0 || result.output.size() >= ChildProcess::kMaxOutput) return answer;
    std::string file = result.output;
    // Only the one trailing newline the helper prints is removed; IsPlainPath refuses any other.
    if (!file.empty() && file.back() == '\n') file.pop_back();
    if (!IsPlainPath(file)) return answer;

    const std::vector<std::string> extensions = Extensions(request.extension);
    // Only a single extension can be added; with several there is no way to choose one. For
    // example, "/home/a/preset" with "fxp" becomes "/home/a/preset.fxp", while "preset.FXP" is
    // kept because the comparison ignores case.
    if (request.action == EFileAction::Save && extensions.size() == 1 && !EndsWithExtension(file, extensions[0]))
        file += "." + extensions[0];
    const size_t separator = file.rfind('/');
    // IsPlainPath guarantees a leading '/', so rfind always finds one. "/x.fxp" gives the folder
    // "/" rather than "".
    answer.folder = separator == 0 ? "/" : file.substr(0, separator);
    answer.file = file;
    return answer;
}

FileDialogAnswer FileDialog::Run(const FileDialogRequest& request, ModalPump* pump) {
    const Helper helper = ChooseHelper();
    if (helper == Helper::NoHelper) {
        FileDialogAnswer missing;
        missing.helperMissing = true;
        return missing;
    }
    return ReadAnswer(ChildProcess::Run(Arguments(helper, request), pump), request);
}

}  // namespace igraphics
}  // namespace iplug
