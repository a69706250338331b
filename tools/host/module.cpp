/*
 * Loads a VST 3 bundle on Linux. load checks the folder, derives the shared library path inside
 * it, opens it with dlopen, resolves the three entry points, calls ModuleEntry and keeps the
 * factory from GetPluginFactory. unload reverses this: it releases the factory, calls ModuleExit
 * and closes the library. A Module holds one library at a time, and moving swaps the members, so
 * move assignment leaves the source empty after unloading the target.
 */
#include "host/module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <utility>


namespace rzhost {

namespace {

// Under the leak checker a library stays mapped after it is closed: once unmapped, whatever the
// plug-in's dependencies keep for the whole process (their one-time set-up) looks like a leak
// with no name to it, and a real leak could not be told from it.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeepMappedWhenChecked = RTLD_NODELETE;
#else
constexpr int kKeepMappedWhenChecked = 0;
#endif


constexpr char kBundleSuffix[] = ".vst3";
constexpr char kArchitectureFolder[] = "/Contents/x86_64-linux/";

using EntryFunction = bool (*)(void*);
using FactoryFunction = Steinberg::IPluginFactory* (*)();

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string lastDlError() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}

}  // namespace

Module::~Module() { unload(); }

// Swaps with the freshly constructed members, so the source ends up empty.
Module::Module(Module&& other) noexcept { swap(other); }

Module& Module::operator=(Module&& other) noexcept {
    if (this != &other) {
        unload();
        swap(other);
    }
    return *this;
}

void Module::swap(Module& other) noexcept {
    std::swap(library, other.library);
    std::swap(exitModule, other.exitModule);
    std::swap(pluginFactory, other.pluginFactory);
    std::swap(path, other.path);
}

std::string Module::libraryPathOf(const std::string& bundlePath) {
    const std::string bundle = withoutTrailingSlashes(bundlePath);
    const std::size_t nameStart = bundle.find_last_of('/') + 1;  // npos + 1 == 0
    const std::string folderName = bundle.substr(nameStart);
    const std::size_t suffixLength = sizeof(kBundleSuffix) - 1;
    // The folder name must be longer than the suffix, so a folder named just ".vst3" is refused.
    if (folderName.size() <= suffixLength ||
        folderName.compare(folderName.size() - suffixLength, suffixLength, kBundleSuffix) != 0)
        return {};
    const std::string name = folderName.substr(0, folderName.size() - suffixLength);
    // For "/x/RZ.vst3/" the trailing slash is dropped and the result is
    // "/x/RZ.vst3/Contents/x86_64-linux/RZ.so".
    return bundle + kArchitectureFolder + name + ".so";
}

Status Module::load(const std::string& bundlePath) {
    unload();
    if (!isDirectory(bundlePath)) return Status::failure("bundle folder not found: " + bundlePath);
    const std::string soPath = libraryPathOf(bundlePath);
    if (soPath.empty())
        return Status::failure("not a VST 3 bundle (the folder name must end in \".vst3\"): " + bundlePath);
    if (!isFile(soPath)) return Status::failure("plug-in library not found: " + soPath);

    // RTLD_NOW resolves every symbol now, so a missing dependency fails here rather than during a
    // later call; RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
    void* handle = dlopen(soPath.c_str(), RTLD_LOCAL | RTLD_NOW | kKeepMappedWhenChecked);
    if (!handle) return Status::failure("cannot load " + soPath + ": " + lastDlError());

    const auto enter = reinterpret_cast<EntryFunction>(dlsym(handle, "ModuleEntry"));
    const auto leave = reinterpret_cast<ExitFunction>(dlsym(handle, "ModuleExit"));
    const auto getFactory = reinterpret_cast<FactoryFunction>(dlsym(handle, "GetPluginFactory"));
    // Only the first missing export is named.
    const char* missing = !enter ? "ModuleEntry" : !leave ? "ModuleExit" : !getFactory ? "GetPluginFactory" : nullptr;
    if (missing) {
        dlclose(handle);
        return Status::failure(soPath + " does not export " + missing);
    }
    // A false ModuleEntry closes the library without calling ModuleExit.
    if (!enter(handle)) {
        dlclose(handle);
        return Status::failure("ModuleEntry of " + soPath + " returned false");
    }
    Steinberg::IPluginFactory* factory = getFactory();
    // ModuleEntry has succeeded by now, so ModuleExit is called to balance it before closing.
    if (!factory) {
        leave();
        dlclose(handle);
        return Status::failure("GetPluginFactory of " + soPath + " returned no factory");
    }
    // Members are set only after every step succeeds; together with the unload at the start, a
    // failed load leaves the Module empty.
    library = handle;
    exitModule = leave;
    pluginFactory = factory;
    path = soPath;
    return Status::success();
}

void Module::unload() {
    if (!library) return;
    // The factory's code lives in the library, so it is released before ModuleExit and dlclose.
    if (pluginFactory) pluginFactory->release();
    exitModule();
    dlclose(library);
    library = nullptr;
    exitModule = nullptr;
    pluginFactory = nullptr;
    path.clear();
}

}  // namespace rzhost
