#include "Vst3Factory.h"

#include <dlfcn.h>
#include <stdexcept>

// The ABI of the factory interface, declared here so the test needs no SDK. The
// namespace is named so the compiler cannot assume it sees every implementation.
namespace vst3abi
{
struct PFactoryInfo
{
    char vendor[64];
    char url[256];
    char email[128];
    std::int32_t flags;
};

struct PClassInfo
{
    std::uint8_t cid[16];
    std::int32_t cardinality;
    char category[32];
    char name[64];
};

class IPluginFactory
{
public:
    virtual std::int32_t queryInterface (const char*, void**) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;
    virtual std::int32_t getFactoryInfo (PFactoryInfo*) = 0;
    virtual std::int32_t countClasses() = 0;
    virtual std::int32_t getClassInfo (std::int32_t, PClassInfo*) = 0;
};
} // namespace vst3abi

using namespace vst3abi;

// The factory's dynamic type lives in the module, out of the sanitizer's sight.
__attribute__ ((no_sanitize ("vptr"))) Vst3Factory::Vst3Factory (const std::string& bundlePath)
{
    const auto binary = bundlePath + "/Contents/x86_64-linux/Glossolaria.so";
    module = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        throw std::runtime_error ("cannot open " + binary);

    using EntryFn = bool (*) (void*);
    using FactoryFn = IPluginFactory* (*) ();
    if (auto entry = reinterpret_cast<EntryFn> (dlsym (module, "ModuleEntry")))
        entry (module);
    auto getFactory = reinterpret_cast<FactoryFn> (dlsym (module, "GetPluginFactory"));
    if (getFactory == nullptr)
        throw std::runtime_error ("no GetPluginFactory in " + binary);

    IPluginFactory* factory = getFactory();
    PFactoryInfo info {};
    factory->getFactoryInfo (&info);
    vendor = info.vendor;
    url = info.url;
    email = info.email;
    flags = info.flags;

    for (std::int32_t i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo classInfo {};
        factory->getClassInfo (i, &classInfo);
        ClassInfo entry;
        std::copy (std::begin (classInfo.cid), std::end (classInfo.cid), entry.classId.begin());
        entry.category = classInfo.category;
        entry.name = classInfo.name;
        classes.push_back (entry);
    }
    factory->release();
}

Vst3Factory::~Vst3Factory()
{
    using ExitFn = bool (*)();
    if (auto exitFn = reinterpret_cast<ExitFn> (dlsym (module, "ModuleExit")))
        exitFn();
    dlclose (module);
}
