/*
 * Finds where each of the run's two files leads, before either is written, and collects the
 * answers for the writing steps.
 */
#include "core/link_check.h"

#include <utility>

#include "core/loader_script.h"
#include "core/path_incl.h"

namespace halvex {

InstallOutcome CheckLinks(HeldDirectory& toolbox, FileSystem& files,
                          std::vector<FileTarget>& targets) {
  // The order matters: RunSteps writes targets[0] as the make include file and targets[1] as the
  // loader script.
  for (const char* name : {PathInclName, LoaderScriptName}) {
    std::string path = toolbox.PathOf(name);
    Result<FileWay> found = files.FinalTarget(toolbox, name);
    if (found.error.Kind() == ErrorKind::LinkNotFollowed) {
      return {InstallStep::CheckLinks, std::move(found.error)};
    }
    std::string writtenTo;
    if (!found.error) writtenTo = found.value.Path();
    if (writtenTo == path) writtenTo.clear();  // no link: the file itself
    targets.push_back({std::move(path), std::move(found), std::move(writtenTo)});
  }
  return {};
}

}  // namespace halvex
