#include "core/loader_script.h"

#include <string_view>

#include "core/forward_slashes.h"
#include "core/line_writer.h"

namespace halvex {

namespace {

// Every line but the toolbox's, which comes after the first two, as it
// stands in the file; arrays, so that the text is all the room they take.
constexpr char LinesBeforeDirectory[] =
    "mode(-1)\n"
    "// Path \n";
constexpr char LinesAfterDirectory[] =
    "\n"
    "// Macros \n"
    "printf('Loading Halvex macros ...')\n"
    "halvexlib=lib(HALVEX+'/macros/halvex/');\n"
    "\n"
    "// Routines\n"
    "printf('Loading Halvex routines ...')\n"
    "functions=['ilu0';'ilut';'ilutp';'iluk';'ilud';'iludp';'milu0';'splsolve';'spusolve';"
    "'triangular';'mminfo';'mmread';'mmwrite'];\n"
    "addinter(HALVEX+'/routines/halvex/libhalvex.dll','libhalvex',functions);\n"
    "\n"
    "// Help\n"
    "printf('Loading Halvex help pages ...')\n"
    "%helps = [%helps;\n"
    "HALVEX+'/man/halvex','Halvex functions';\n"
    "];\n"
    "\n"
    "// Demos\n"
    "printf('Preparing Halvex demos ...')\n"
    "demolist = [demolist;\n"
    "'Halvex' , HALVEX+'/demos/halvex/halvex.dem';\n"
    "];\n"
    "\n"
    "// Message\n"
    "printf('---------------------------------------')\n"
    "printf('Halvex toolbox has just been installed.')\n"
    "printf('To know new available functions:')\n"
    "printf('At Scilab prompt, enter:')\n"
    "printf('--> help halvex')\n"
    "printf('---------------------------------------')\n"
    "\n";

// HALVEX='…'; with the directory, with forward slashes, as a Scilab
// string's content: Scilab closes a string at either quote; doubled, each
// stands for itself.
std::string DirectoryLine(std::string_view directory) {
  constexpr std::string_view Start = "HALVEX='";
  constexpr std::string_view End = "';";
  std::string line;
  line.reserve(Start.size() + 2 * directory.size() + End.size());
  line += Start;
  for (const char c : directory) {
    line += ForwardSlashed(c);
    if (c == '\'' || c == '"') line += c;
  }
  line += End;
  return line;
}

}  // namespace

FileLines LoaderScriptLines(const InstallSettings& settings) {
  FileLines lines(LineCount(LinesBeforeDirectory) + 1 + LineCount(LinesAfterDirectory));
  lines.AddEach(LinesBeforeDirectory);
  lines.AddMade(DirectoryLine(settings.HalvexDir));
  lines.AddEach(LinesAfterDirectory);
  return lines;
}

std::string LoaderScriptPath(const InstallSettings& settings) {
  return FilePathIn(settings.HalvexDir, LoaderScriptName);
}

Error WriteLoaderScript(const InstallSettings& settings, FileSystem& files, FileEncoding& encoding,
                        RandomSource& random) {
  return WriteTextFile(LoaderScriptPath(settings), LoaderScriptLines(settings), files, encoding,
                       random);
}

}  // namespace halvex
