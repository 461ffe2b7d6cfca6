#include "core/loader_script.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "core/forward_slashes.h"
#include "core/line_writer.h"

namespace halvex {

namespace {

// Every line but the toolbox's, which comes after the first two.
constexpr std::string_view LinesBeforeDirectory[] = {
    "mode(-1)",
    "// Path ",
};
constexpr std::string_view LinesAfterDirectory[] = {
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

// HALVEX='…'; with the directory as a Scilab string's content: Scilab
// closes a string at either quote; doubled, each stands for itself.
std::string DirectoryLine(std::string_view directory) {
  constexpr std::string_view Start = "HALVEX='";
  constexpr std::string_view End = "';";
  std::string line;
  line.reserve(Start.size() + 2 * directory.size() + End.size());
  line += Start;
  for (const char c : directory) {
    line += c;
    if (c == '\'' || c == '"') line += c;
  }
  line += End;
  return line;
}

}  // namespace

FileLines LoaderScriptLines(const InstallSettings& settings) {
  constexpr std::size_t Before = std::size(LinesBeforeDirectory);
  constexpr std::size_t After = std::size(LinesAfterDirectory);
  FileLines lines(Before + 1 + After);
  for (const std::string_view line : LinesBeforeDirectory) lines.Add(line);
  lines.AddMade(DirectoryLine(ToForwardSlashes(settings.HalvexDir)));
  for (const std::string_view line : LinesAfterDirectory) lines.Add(line);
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
