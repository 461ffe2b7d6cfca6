// The product exes' stand-in for mingw-w64's pseudo-relocation pass. The
// start-up code calls _pei386_runtime_relocator before anything else to
// patch references to data that a DLL exports (auto-imported data), for
// which the PE format has no relocation of its own. The product refers to
// no DLL's data, so its table is empty (cmake/product_sections.ld fails
// the link if it is not), and the runtime's pass, with the section lookup
// and the error reporting it brings along, would find nothing to do.
extern "C" void _pei386_runtime_relocator() {}
