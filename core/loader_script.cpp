#include "core/loader_script.h"

#include <utility>
#include <vector>

#include "core/forward_slashes.h"
#include "core/line_writer.h"

namespace halvex {

namespace {

// Scilab closes a string at either quote; doubled, each stands for itself.
std::string ScilabStringContent(const std::string& value) {
  std::string literal;
  literal.reserve(value.size());
  for (const char c : value) {
    literal += c;
    if (c == '\'' || c == '"') literal += c;
  }
  return literal;
}

}  // namespace

std::vector<std::string> LoaderScriptLines(const InstallSettings& settings) {
  return {
      "mode(-1)",
      "// Path ",
      "HALVEX='" + ScilabStringContent(ToForwardSlashes(settings.HalvexDir)) + "';",
      "",
      "// Macros ",
      "printf('Loading Halvex macros ...')",
      "halvexlib=lib(HALVEX+'/macros/halvex/');",
      "",
      "// Routines",
      "printf('Loading Halvex routines ...')",
      "functions=['ilu0';'ilut';'ilutp';'iluk';'ilud';'iludp';'milu0';'splsolve';'spusolve';"
      "'triangular';'mminfo';'mmread';'mmwrite'];",
      "addinter(HALVEX+'/routines/halvex/libhalvex.dll','libhalvex',functions);",
      "",
      "// Help",
      "printf('Loading Halvex help pages ...')",
      "%helps = [%helps;",
      "HALVEX+'/man/halvex','Halvex functions';",
      "];",
      "",
      "// Demos",
      "printf('Preparing Halvex demos ...')",
      "demolist = [demolist;",
      "'Halvex' , HALVEX+'/demos/halvex/halvex.dem';",
      "];",
      "",
      "// Message",
      "printf('---------------------------------------')",
      "printf('Halvex toolbox has just been installed.')",
      "printf('To know new available functions:')",
      "printf('At Scilab prompt, enter:')",
      "printf('--> help halvex')",
      "printf('---------------------------------------')",
      "",
  };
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
