#pragma once

// COM's calling convention for the VST 3 interfaces the test hosts declare themselves: on 32-bit
// Windows the callee pops the arguments, elsewhere the default.
#if defined(_WIN32) && ! defined(_WIN64)
#define VST3ABI_CALL __stdcall
#else
#define VST3ABI_CALL
#endif
