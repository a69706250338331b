#pragma once
// Reads a plug-in factory: its vendor record, its classes, and creates instances.

#include <string>
#include <vector>

#include "host/status.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

namespace rzhost {

struct FactoryInfo {
    std::string vendor;
    std::string url;
    std::string email;
    Steinberg::int32 flags = 0;
};

// One class of the factory, from the richest class record the factory offers: the Unicode record
// through IPluginFactory3, else the extended one through IPluginFactory2, else the basic one.
struct ClassEntry {
    Steinberg::TUID cid{};
    std::string name;
    std::string category;
    Steinberg::int32 cardinality = 0;
    // Only filled from the extended records.
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    Steinberg::uint32 classFlags = 0;
};

class Factory {
public:
    // Does not take a reference: the module that handed out the factory keeps it alive, and a
    // Factory must not outlive that module.
    explicit Factory(Steinberg::IPluginFactory* factory);

    bool isValid() const { return factory != nullptr; }
    bool hasVersion2() const { return factory2 != nullptr; }
    bool hasVersion3() const { return factory3 != nullptr; }

    Status info(FactoryInfo& out) const;
    Status listClasses(std::vector<ClassEntry>& out) const;

    // Passes the host context on; kNotImplemented when the factory has no IPluginFactory3.
    Steinberg::tresult setHostContext(Steinberg::FUnknown* context) const;

    // Index of the first class with this name, or -1.
    Steinberg::int32 findClass(const std::string& name) const;

    // Creates an instance of class `cid` answering `interfaceId`.
    Steinberg::tresult createInstance(const Steinberg::TUID cid, const Steinberg::TUID interfaceId, void** obj) const;

    Steinberg::IPluginFactory* get() const { return factory; }

private:
    Status readClass(Steinberg::int32 index, ClassEntry& entry) const;

    Steinberg::IPluginFactory* factory;
    Steinberg::IPtr<Steinberg::IPluginFactory2> factory2;
    Steinberg::IPtr<Steinberg::IPluginFactory3> factory3;
};

}  // namespace rzhost
