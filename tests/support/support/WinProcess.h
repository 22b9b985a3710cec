// Starting a program from a test program of the Windows tier.
#pragma once

#include <windows.h>

#include <string>

namespace test {

// CreateProcessW with inherited handles, in folder (or this program's current one when
// null). Wine, busy with the other tests of a run, now and then refuses a start with
// ERROR_INTERNAL_ERROR that a moment later succeeds, so that error is tried again a few
// times. Returns 0 when the process started, else the last error (process cleared).
inline DWORD StartProcess(std::wstring& commandLine, const wchar_t* folder, STARTUPINFOW& startup,
                          PROCESS_INFORMATION& process) {
  for (int attempt = 0;; ++attempt) {
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder, &startup, &process))
      return 0;
    const DWORD error = GetLastError();
    process = PROCESS_INFORMATION{};
    if (error != ERROR_INTERNAL_ERROR || attempt == 4) return error;
    Sleep(200);
  }
}

}  // namespace test
