// The Windows headers the platform's Windows sources use, in the order they
// need (the build defines WIN32_LEAN_AND_MEAN and NOMINMAX), without the
// macros that would rename the program's own functions (DeleteFile is ours).
#pragma once

#ifdef _WIN32
#include <windows.h>
// After windows.h:
#include <commdlg.h>
#include <shellapi.h>
#include <shobjidl.h>
#undef DeleteFile
#endif
