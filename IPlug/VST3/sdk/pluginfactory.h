#pragma once

#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

namespace Steinberg {

// The factory a module hands to the host: it describes the vendor and the registered classes and
// builds instances of them. Reference counted; the last release deletes it.
class CPluginFactory : public IPluginFactory3 {
public:
    // Builds one instance with one reference, or returns null. The context is the one the class
    // was registered with.
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();

    // Both forms refuse a null description, a null create function and a class identifier that
    // is already registered.
    bool registerClass(const PClassInfo* info, CreateFunction createFunction, void* context = nullptr);
    bool registerClass(const PClassInfo2* info, CreateFunction createFunction, void* context = nullptr);

    // What the host handed to setHostContext (no reference added for the caller); null until
    // then. A Linux host offers its run loop through it.
    FUnknown* getHostContext() const { return hostContext; }

    //--- IPluginFactory ---
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
    int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) SMTG_OVERRIDE;

    //--- IPluginFactory2 ---
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;

    //--- IPluginFactory3 ---
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
    tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

    DECLARE_FUNKNOWN_METHODS

private:
    struct RegisteredClass {
        PClassInfo2 info;
        CreateFunction createFunction;
        void* context;
    };

    const RegisteredClass* classAt(int32 index) const;
    const RegisteredClass* findClass(const void* cid) const;

    PFactoryInfo factoryInfo;
    std::vector<RegisteredClass> classes;
    IPtr<FUnknown> hostContext;
};

// The module's one factory while it lives: GetPluginFactory builds it on first use and hands out
// further references to it. The factory clears this pointer when its last reference goes, so a
// later call builds a fresh one instead of returning a dead object.
extern CPluginFactory* gPluginFactory;

}  // namespace Steinberg
