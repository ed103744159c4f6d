#pragma once

#include <string>

/** Opens a plug-in binary the way hosts do: dlopen on Linux, LoadLibraryW on Windows. */
namespace sharedlibrary
{
/** The library's handle, or nullptr with the reason in error. */
void* open (const std::string& path, std::string& error);

/** The exported symbol of that name, or nullptr. */
void* symbol (void* library, const char* name);

void close (void* library);
} // namespace sharedlibrary
