/*
 * Wraps the platform's dynamic loader behind an untyped handle: open gives the handle that symbol
 * and close take, and error is written only when open fails.
 */
#include "SharedLibrary.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sharedlibrary
{
#ifdef _WIN32
void* open (const std::string& path, std::string& error)
{
    std::string native (path);
    for (auto& c : native)
        if (c == '/')
            c = '\\';
    // The first call only measures. Passing -1 includes the terminating zero, so "ab" gives 3.
    const int length = MultiByteToWideChar (CP_UTF8, 0, native.c_str(), -1, nullptr, 0);
    std::wstring wide ((size_t) length, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, native.c_str(), -1, wide.data(), length);
    auto* library = LoadLibraryW (wide.c_str());
    if (library == nullptr)
        error = "LoadLibraryW failed on " + native + " with error " + std::to_string (GetLastError());
    return reinterpret_cast<void*> (library);
}

void* symbol (void* library, const char* name)
{
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name));
}

void close (void* library)
{
    FreeLibrary (static_cast<HMODULE> (library));
}
#else
void* open (const std::string& path, std::string& error)
{
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the library's symbols from resolving references in libraries loaded later.
    void* library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        error = dlerror();
    return library;
}

void* symbol (void* library, const char* name)
{
    return dlsym (library, name);
}

void close (void* library)
{
    dlclose (library);
}
#endif
} // namespace sharedlibrary
