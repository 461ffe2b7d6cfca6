#pragma once

// The installed files as they must come out, written out here by hand so
// that the tests do not share the product's own text.
#include <algorithm>
#include <string>
#include <vector>

namespace halvex::testing {

// A toolbox directory's names after a run that took its lock: `names`
// and, on POSIX, the lock file, which stays there, empty, for the next run
// (on Windows the system deletes the lock file that a run made when the
// run lets go of it).
inline std::vector<std::string> WithLockFileLeft(std::vector<std::string> names) {
#ifndef _WIN32
  names.push_back("halvex-setup.lock");
  std::sort(names.begin(), names.end());
#endif
  return names;
}

// Turns the LF line ends of a readable literal into the files' CR LF.
inline std::string WithCrLf(const std::string& text) {
  std::string result;
  for (const char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

// `text` with every backslash turned into a forward slash, as the files
// write a directory's slash form (byte by byte, so also for text already in
// a code page).
inline std::string ForwardSlashes(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

// Path.incl, from the four values as they must appear after the "=".
inline std::string ExpectedPathIncl(const std::string& scidir, const std::string& halvexdir,
                                    const std::string& halvexdir1, const std::string& scidir1) {
  return "SCIDIR=" + scidir + "\r\nHALVEXDIR=" + halvexdir + "\r\nHALVEXDIR1=" + halvexdir1 +
         "\r\nSCIDIR1=" + scidir1 + "\r\n";
}

// halvex.sce, from the text between the quotes of its third line.
inline std::string ExpectedLoaderScript(const std::string& halvexValue) {
  return WithCrLf("mode(-1)\n// Path \nHALVEX='") + halvexValue + WithCrLf(R"(';

// Macros 
printf('Loading Halvex macros ...')
halvexlib=lib(HALVEX+'/macros/halvex/');

// Routines
printf('Loading Halvex routines ...')
functions=['ilu0';'ilut';'ilutp';'iluk';'ilud';'iludp';'milu0';'splsolve';'spusolve';'triangular';'mminfo';'mmread';'mmwrite'];
addinter(HALVEX+'/routines/halvex/libhalvex.dll','libhalvex',functions);

// Help
printf('Loading Halvex help pages ...')
%helps = [%helps;
HALVEX+'/man/halvex','Halvex functions';
];

// Demos
printf('Preparing Halvex demos ...')
demolist = [demolist;
'Halvex' , HALVEX+'/demos/halvex/halvex.dem';
];

// Message
printf('---------------------------------------')
printf('Halvex toolbox has just been installed.')
printf('To know new available functions:')
printf('At Scilab prompt, enter:')
printf('--> help halvex')
printf('---------------------------------------')

)");
}

}  // namespace halvex::testing
