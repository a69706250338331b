/*
 * Wraps a plug-in factory, querying at construction for its version 2 and version 3 interfaces so
 * every read can use the richest record present. readClass prefers the Unicode record, then the
 * extended one, then the basic one, and copies it into a ClassEntry; listClasses walks each index
 * through readClass, and findClass searches that list by name. fieldText turns the fixed-size text
 * fields into std::string, stopping at the first zero or at the field's end.
 */
#include "host/factory.h"

#include <algorithm>
#include <cstring>

#include "host/text.h"

namespace rzhost {

namespace {

using namespace Steinberg;

// Reads a fixed-size char8 field that a plug-in may have left unterminated.
template <std::size_t N>
std::string fieldText(const char8 (&field)[N]) {
    // find returns field + N when there is no zero, so an unterminated field yields all N
    // characters without reading past it.
    return std::string(field, std::find(field, field + N, '\0'));
}

template <std::size_t N>
std::string fieldText(const char16 (&field)[N]) {
    // Unicode fields are handed to toUtf8 together with their full length N.
    return toUtf8(field, N);
}

template <class Info>
void copyCommonFields(const Info& info, ClassEntry& entry) {
    // Shared by all three record types, which all carry cid, name, category and cardinality.
    std::memcpy(entry.cid, info.cid, sizeof(TUID));
    entry.name = fieldText(info.name);
    entry.category = fieldText(info.category);
    entry.cardinality = info.cardinality;
}

template <class Info>
void copyExtendedFields(const Info& info, ClassEntry& entry) {
    copyCommonFields(info, entry);
    entry.subCategories = fieldText(info.subCategories);
    entry.vendor = fieldText(info.vendor);
    entry.version = fieldText(info.version);
    entry.sdkVersion = fieldText(info.sdkVersion);
    entry.classFlags = info.classFlags;
}

template <class Interface>
IPtr<Interface> queryFactory(IPluginFactory* factory) {
    if (!factory) return nullptr;
    // FUnknownPtr queries the interface, so a factory that lacks it leaves factory2 or factory3
    // null, and readClass falls back to an older record.
    return FUnknownPtr<Interface>(factory);
}

}  // namespace

Factory::Factory(IPluginFactory* pluginFactory)
    : factory(pluginFactory),
      factory2(queryFactory<IPluginFactory2>(pluginFactory)),
      factory3(queryFactory<IPluginFactory3>(pluginFactory)) {}

Status Factory::info(FactoryInfo& out) const {
    if (!factory) return Status::failure("no factory");
    PFactoryInfo raw{};
    if (Status status = checkResult("getFactoryInfo", factory->getFactoryInfo(&raw)); !status) return status;
    out.vendor = fieldText(raw.vendor);
    out.url = fieldText(raw.url);
    out.email = fieldText(raw.email);
    out.flags = raw.flags;
    return Status::success();
}

Status Factory::readClass(int32 index, ClassEntry& entry) const {
    // The index is appended to the call name, so a failure reads like "getClassInfo2(3)".
    const std::string at = "(" + std::to_string(index) + ")";
    if (factory3) {
        PClassInfoW info{};
        Status status = checkResult(("getClassInfoUnicode" + at).c_str(), factory3->getClassInfoUnicode(index, &info));
        if (status) copyExtendedFields(info, entry);
        return status;
    }
    if (factory2) {
        PClassInfo2 info{};
        Status status = checkResult(("getClassInfo2" + at).c_str(), factory2->getClassInfo2(index, &info));
        if (status) copyExtendedFields(info, entry);
        return status;
    }
    PClassInfo info{};
    Status status = checkResult(("getClassInfo" + at).c_str(), factory->getClassInfo(index, &info));
    if (status) copyCommonFields(info, entry);
    return status;
}

Status Factory::listClasses(std::vector<ClassEntry>& out) const {
    out.clear();
    if (!factory) return Status::failure("no factory");
    const int32 count = factory->countClasses();
    for (int32 index = 0; index < count; ++index) {
        ClassEntry entry;
        if (Status status = readClass(index, entry); !status) return status;
        out.push_back(entry);
    }
    return Status::success();
}

tresult Factory::setHostContext(FUnknown* context) const {
    return factory3 ? factory3->setHostContext(context) : kNotImplemented;
}

int32 Factory::findClass(const std::string& name) const {
    std::vector<ClassEntry> classes;
    // The status is ignored: after a failed class read the list holds only the classes before it,
    // so a name further on is reported as -1.
    listClasses(classes);
    for (std::size_t index = 0; index < classes.size(); ++index)
        if (classes[index].name == name) return static_cast<int32>(index);
    return -1;
}

tresult Factory::createInstance(const TUID cid, const TUID interfaceId, void** obj) const {
    *obj = nullptr;
    if (!factory) return kNotInitialized;
    return factory->createInstance(reinterpret_cast<FIDString>(cid), reinterpret_cast<FIDString>(interfaceId), obj);
}

}  // namespace rzhost
