// Compiled ahead of JUCE's GUI module on 32-bit MinGW only. There JUCE names a COM interface's ID
// through a template of its own, which takes types, while the Windows headers' IID_PPV_ARGS hands
// it an expression. JUCE's core headers come first, with the settings the GUI module gives them,
// so that IID_PPV_ARGS can be made to pass the expression's type instead.
#pragma once

#define JUCE_CORE_INCLUDE_OBJC_HELPERS 1
#define JUCE_CORE_INCLUDE_COM_SMART_PTR 1
#define JUCE_CORE_INCLUDE_JNI_HELPERS 1
#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#include <juce_core/juce_core.h>

#include <type_traits>

#undef IID_PPV_ARGS
#define IID_PPV_ARGS(ppType) \
    ::juce::UUIDGetter<std::remove_reference_t<decltype (**(ppType))>>::get(), IID_PPV_ARGS_Helper (ppType)
