#pragma once
// A loaded VST 3 bundle: the shared library inside it, its entry points and its factory.

#include <string>

#include "host/status.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace rzhost {

class Module {
public:
    Module() = default;
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    Module(Module&& other) noexcept;
    Module& operator=(Module&& other) noexcept;

    // Loads "<bundle>/Contents/x86_64-linux/<name>.so" for a bundle folder "<...>/<name>.vst3",
    // enters it and takes its factory. A module that is already loaded is unloaded first.
    Status load(const std::string& bundlePath);

    // Releases the factory, leaves the module and closes the library. Safe to call twice.
    void unload();

    bool isLoaded() const { return library != nullptr; }
    // The factory as the module handed it out; valid until unload.
    Steinberg::IPluginFactory* factory() const { return pluginFactory; }
    const std::string& libraryPath() const { return path; }

    // The library path for a bundle folder, or an empty string when the folder name does not
    // end in ".vst3".
    static std::string libraryPathOf(const std::string& bundlePath);

private:
    using ExitFunction = bool (*)();

    void swap(Module& other) noexcept;

    void* library = nullptr;
    ExitFunction exitModule = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    std::string path;
};

}  // namespace rzhost
