/*
 * Implements the module's factory. Classes are registered with a full description and a create
 * function, and the host reads the descriptions back by index in three formats. createInstance
 * finds a class by identifier, builds it and hands out the requested interface. The classes sit in
 * one vector in registration order, so an index below countClasses names the same class in every
 * getClassInfo form. gPluginFactory points at the live factory until its destructor clears it.
 */
#include "pluginfactory.h"

#include <new>

namespace Steinberg {

CPluginFactory* gPluginFactory = nullptr;

CPluginFactory::CPluginFactory(const PFactoryInfo& info)
    : factoryInfo(info){FUNKNOWN_CTOR}

      // Clears the global only while it still names this factory, so destroying some other factory
      // leaves the current one reachable.
      CPluginFactory::~CPluginFactory() {
    if (gPluginFactory == this) gPluginFactory = nullptr;
}

IMPLEMENT_REFCOUNT(CPluginFactory)

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID _iid, void** obj) {
    if (!obj) return kInvalidArgument;
    QUERY_INTERFACE(_iid, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE(_iid, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(_iid, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(_iid, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

// A class registered with the first-generation description has no sub-categories, flags, vendor
// or versions; they read back empty.
bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunction createFunction, void* context) {
    if (!info) return false;
    // The extra fields of the second-generation description are zero flags and null
    // sub-categories, vendor, version and SDK version.
    const PClassInfo2 full(info->cid, info->cardinality, info->category, info->name, 0, nullptr, nullptr, nullptr,
                           nullptr);
    return registerClass(&full, createFunction, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction createFunction, void* context) {
    // Duplicates are judged by identifier alone, so a second class with a known cid is refused
    // even under another name.
    if (!info || !createFunction || findClass(info->cid)) return false;
    classes.push_back({*info, createFunction, context});
    return true;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (!info) return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() { return static_cast<int32>(classes.size()); }

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    const RegisteredClass* entry = classAt(index);
    if (!entry || !info) return kInvalidArgument;
    *info = PClassInfo(entry->info.cid, entry->info.cardinality, entry->info.category, entry->info.name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    const RegisteredClass* entry = classAt(index);
    if (!entry || !info) return kInvalidArgument;
    *info = entry->info;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    const RegisteredClass* entry = classAt(index);
    if (!entry || !info) return kInvalidArgument;
    // fromAscii widens the stored narrow strings into the wide description.
    info->fromAscii(entry->info);
    return kResultOk;
}

// The new instance's own reference is dropped once the requested interface holds one, so the
// caller ends up with the only reference, and an instance without that interface is freed.
// Nothing may throw into the host: a failed construction becomes a result code.
tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid) return kInvalidArgument;
    const RegisteredClass* entry = findClass(cid);
    if (!entry) return kNoInterface;

    FUnknown* instance = nullptr;
    try {
        // The create function hands back an instance holding one reference.
        instance = entry->createFunction(entry->context);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kInternalError;
    }
    if (!instance) return kResultFalse;

    const tresult result = instance->queryInterface(iid, obj);
    // On success queryInterface has added a reference, so the count goes 1 to 2 and back to 1,
    // held by the caller; on failure it drops from 1 to 0 and the instance is freed.
    instance->release();
    // Leaves no stale pointer for the caller after a failed query.
    if (result != kResultOk) *obj = nullptr;
    return result;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context) {
    // The IPtr holds a reference of its own to the new context and drops the one it held before.
    hostContext = context;
    return kResultOk;
}

const CPluginFactory::RegisteredClass* CPluginFactory::classAt(int32 index) const {
    // The negative test comes before the cast, which would otherwise turn -1 into a huge size_t.
    if (index < 0 || static_cast<size_t>(index) >= classes.size()) return nullptr;
    return &classes[static_cast<size_t>(index)];
}

const CPluginFactory::RegisteredClass* CPluginFactory::findClass(const void* cid) const {
    for (const RegisteredClass& entry : classes)
        if (FUnknownPrivate::iidEqual(entry.info.cid, cid)) return &entry;
    return nullptr;
}

}  // namespace Steinberg
