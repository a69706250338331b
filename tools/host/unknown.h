#pragma once
// Reference counting for the objects this host hands to a plug-in.

#include <atomic>

#include "pluginterfaces/base/funknown.h"

namespace rzhost {

// Answers FUnknown and one interface identified by its TUID.
template <class Interface>
Steinberg::tresult answerInterface(Interface* self, const Steinberg::TUID asked, const Steinberg::TUID own,
                                   void** obj) {
    if (Steinberg::FUnknownPrivate::iidEqual(asked, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(asked, own)) {
        self->addRef();
        *obj = self;
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

// An object the host keeps by value (a member of another object). The plug-in may add and drop
// references, but the owner decides the lifetime, so a plug-in that releases once too often
// cannot free memory it does not own.
template <class Interface>
class ValueObject : public Interface {
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        return answerInterface<Interface>(this, iid, Steinberg::getTUID<Interface>(), obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// An object on the heap that the plug-in may keep: it dies with its last reference.
// Create it with `new` and hold it in a Steinberg::IPtr adopted without an extra reference
// (`Steinberg::owned(new T(...))`).
template <class Interface>
class SharedObject : public Interface {
public:
    virtual ~SharedObject() = default;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        return answerInterface<Interface>(this, iid, Steinberg::getTUID<Interface>(), obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override {
        const Steinberg::uint32 left = --references;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<Steinberg::uint32> references{1};
};

}  // namespace rzhost
