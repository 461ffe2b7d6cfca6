// Stands in for libgcc's crtbegin.o and crtend.o in the product links
// (program/CMakeLists.txt), and is empty on purpose. Those two bracket the
// exe's unwind tables (.eh_frame) and, as a static constructor, hand them
// to the unwinder of a libgcc DLL if one is loaded (it never is: the exes
// are static) or else to the static unwinder if one is linked (none is:
// the product throws nothing). cmake/product_sections.ld drops the tables
// anyway, so all that the pair did was look for the DLL by name and
// register an atexit handler to undo nothing.
