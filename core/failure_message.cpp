#include "failure_message.h"

#include "build_launch.h"
#include "file_system.h"
#include "loader_script.h"
#include "path_incl.h"

namespace halvex {

namespace {

constexpr char Ellipsis[] = "\xE2\x80\xA6";  // "…" in UTF-8

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The byte offset just after the first `count` characters of `text`.
std::size_t AfterCharacters(std::string_view text, std::size_t count) {
  std::size_t offset = 0;
  for (; offset < text.size(); ++offset) {
    if (StartsCharacter(text[offset]) && count-- == 0) break;
  }
  return offset;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += StartsCharacter(byte);
  return count;
}

std::string Quoted(std::string_view directory) {
  return "\"" + ShortenedInTheMiddle(directory) + "\"";
}

// The first sentence when the first file could not be written.
std::string FirstFileTrouble(const InstallSettings& settings) {
  // An empty directory means the root of the current drive.
  const std::string directory =
      settings.HalvexDir.empty() ? std::string(1, PathSeparator) : settings.HalvexDir;
  const std::string named = "The Halvex directory " + Quoted(settings.HalvexDir);
  switch (KindOfPath(directory)) {
    case PathKind::Missing: return named + " does not exist.";
    case PathKind::File: return named + " is a file, not a directory.";
    case PathKind::Directory: break;
  }
  return std::string(PathInclName) + " could not be written in the Halvex directory " +
         Quoted(settings.HalvexDir) + ".";
}

}  // namespace

std::string ShortenedInTheMiddle(std::string_view text) {
  const std::size_t count = CharacterCount(text);
  if (count <= ShortenedLength) return std::string(text);
  const std::size_t kept = (ShortenedLength - 1) / 2;
  const std::string_view start = text.substr(0, AfterCharacters(text, kept));
  const std::string_view end = text.substr(AfterCharacters(text, count - kept));
  return std::string(start) + Ellipsis + std::string(end);
}

std::string PlatformSentence(const Error& error) {
  if (!error.HasNumber()) return error.Action();  // a sentence of its own
  std::string sentence =
      Error(ShortenedInTheMiddle(error.Action()), error.Number(), error.Description()).Message();
  if (sentence.back() != '.') sentence += '.';
  return sentence;
}

std::vector<std::string> FailureMessage(const Error& error, const InstallSettings& settings) {
  const std::string platformLine = PlatformSentence(error);
  if (!error.HasNumber()) return {platformLine};

  switch (error.Step()) {
    case InstallStep::PathIncl:
      return {FirstFileTrouble(settings), platformLine, "Nothing was written."};
    case InstallStep::LoaderScript:
      return {std::string(LoaderScriptName) + " could not be written in the Halvex directory " +
                  Quoted(settings.HalvexDir) + ".",
              platformLine,
              std::string(PathInclName) + " had already been written; " + LoaderScriptName +
                  " was left as it was, and the build was not started."};
    case InstallStep::Build:
      return {std::string(PathInclName) + " and " + LoaderScriptName +
                  " were written, but the build could not be started.",
              platformLine,
              std::string("nmake comes with the Visual C++ build tools: start the installer from "
                          "a Developer Command Prompt, or run \"") +
                  BuildCommand + "\" there in the toolbox directory."};
    case InstallStep::None:
    case InstallStep::CheckDirectories:
      break;
  }
  return {platformLine};
}

std::string JoinedParagraphs(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& sentence : sentences) text += (text.empty() ? "" : "\n\n") + sentence;
  return text;
}

std::string JoinedLine(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& sentence : sentences) text += (text.empty() ? "" : " ") + sentence;
  return text;
}

}  // namespace halvex
