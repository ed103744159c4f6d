/*
 * Loads a plug-in module, copies what its factory reports about itself and its classes into plain
 * members, and later makes instances on request. The constructor opens the binary, runs the
 * module's entry function, fetches the factory and reads everything once, so the public fields
 * stay readable without further calls into the module. The factory pointer refers to an object
 * inside the loaded module, so the destructor must undo these steps in reverse order.
 */
#include "Vst3Factory.h"
#include "SharedLibrary.h"
#include "Vst3Abi.h"

#include <stdexcept>

// The ABI of the factory interface, declared here so the test needs no SDK. The
// namespace is named so the compiler cannot assume it sees every implementation.
namespace vst3abi
{
// The module writes this record by byte offset, so field order and sizes are part of the ABI: 64 +
// 256 + 128 bytes of text put flags at offset 448.
struct PFactoryInfo
{
    char vendor[64];
    char url[256];
    char email[128];
    std::int32_t flags;
};

// Also filled by the module: cid takes 16 bytes, so cardinality sits at offset 16, category at 20
// and name at 52.
struct PClassInfo
{
    std::uint8_t cid[16];
    std::int32_t cardinality;
    char category[32];
    char name[64];
};

// Calls go through the module's own virtual table, where only the position of a function counts.
// Reordering, adding or removing one here would call a different function of the module.
class IPluginFactory
{
public:
    virtual std::int32_t VST3ABI_CALL queryInterface (const char*, void**) = 0;
    virtual std::uint32_t VST3ABI_CALL addRef() = 0;
    virtual std::uint32_t VST3ABI_CALL release() = 0;
    virtual std::int32_t VST3ABI_CALL getFactoryInfo (PFactoryInfo*) = 0;
    virtual std::int32_t VST3ABI_CALL countClasses() = 0;
    virtual std::int32_t VST3ABI_CALL getClassInfo (std::int32_t, PClassInfo*) = 0;
    virtual std::int32_t VST3ABI_CALL createInstance (const char*, const char*, void**) = 0;
};
} // namespace vst3abi

using namespace vst3abi;

namespace
{
// A module's entry and exit functions: Windows hosts call them without arguments.
#ifdef _WIN32
void enter (void* module)
{
    // The entry function is optional: a module without it is used as it is.
    if (auto entry = reinterpret_cast<bool (*)()> (sharedlibrary::symbol (module, "InitDll")))
        entry();
}

void leave (void* module)
{
    if (auto exit = reinterpret_cast<bool (*)()> (sharedlibrary::symbol (module, "ExitDll")))
        exit();
}
#else
void enter (void* module)
{
    if (auto entry = reinterpret_cast<bool (*) (void*)> (sharedlibrary::symbol (module, "ModuleEntry")))
        entry (module);
}

void leave (void* module)
{
    if (auto exit = reinterpret_cast<bool (*)()> (sharedlibrary::symbol (module, "ModuleExit")))
        exit();
}
#endif
} // namespace

// The factory's dynamic type lives in the module, out of the sanitizer's sight.
__attribute__ ((no_sanitize ("vptr"))) Vst3Factory::Vst3Factory (const std::string& binary)
{
    std::string error;
    module = sharedlibrary::open (binary, error);
    if (module == nullptr)
        throw std::runtime_error ("cannot open " + binary + ": " + error);

    using FactoryFn = IPluginFactory*(VST3ABI_CALL*) ();
    // The entry function runs before the factory is asked for, so the module can set itself up
    // first.
    enter (module);
    auto getFactory = reinterpret_cast<FactoryFn> (sharedlibrary::symbol (module, "GetPluginFactory"));
    if (getFactory == nullptr)
        throw std::runtime_error ("no GetPluginFactory in " + binary);

    factory = getFactory();
    if (factory == nullptr)
        throw std::runtime_error ("GetPluginFactory of " + binary + " gave no factory");
    // Zeroed first, so a field the module leaves alone reads as an empty string or 0.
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
}

__attribute__ ((no_sanitize ("vptr"))) Vst3Factory::~Vst3Factory()
{
    // The factory's code is in the module, so it is released while the module is still initialised
    // and loaded.
    factory->release();
    leave (module);
    sharedlibrary::close (module);
}

__attribute__ ((no_sanitize ("vptr"))) void* Vst3Factory::createInstance (const std::array<std::uint8_t, 16>& classId,
                                                                          const std::array<std::uint8_t, 16>& interfaceId)
{
    void* instance = nullptr;
    // Both IDs go over as 16 raw bytes, not as terminated strings. A result other than 0 means
    // failure, whatever was written to instance.
    if (factory->createInstance (reinterpret_cast<const char*> (classId.data()), reinterpret_cast<const char*> (interfaceId.data()),
                                 &instance)
        != 0)
        return nullptr;
    return instance;
}
