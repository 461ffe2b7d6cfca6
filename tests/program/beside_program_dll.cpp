// A DLL that lies only in the test program's own folder, as a planted one
// would lie beside a downloaded installer. It exports one function so that
// it is a DLL like any other; nothing calls it.
extern "C" __declspec(dllexport) int HalvexBesideProgram() { return 1; }
