#pragma once

#include <windows.h>

namespace halvex {

// Puts the calling thread, the window's, in a single-threaded apartment,
// which the folder dialog's COM object and the screen readers' accessible
// objects want. ole32 is loaded from System32 on the first call only: the
// program starts without it. The apartment stays for the rest of the
// process; a later call finds it entered and returns at once.
//
// S_OK once the thread is in an apartment, also where it was in another
// kind already (the caller's COM object then runs there or reports its own
// failure); otherwise the failure, never a success.
HRESULT EnterComApartment();

// The last error, of the call that just failed, as an HRESULT; never a
// success (E_FAIL where the call set none), which would let the failure
// pass.
HRESULT LastErrorResult();

}  // namespace halvex
