#include "link_check.h"

#include <utility>

#include "loader_script.h"
#include "path_incl.h"
#include "write_target.h"

namespace halvex {

InstallOutcome LinkRefusal(Error refusal, UnfollowedLink link) {
  InstallOutcome outcome{InstallStep::CheckLinks, std::move(refusal), FailureCause::LinkRefused};
  outcome.link = std::move(link);
  return outcome;
}

InstallOutcome CheckLinks(HeldDirectory& toolbox, FileSystem& files,
                          std::vector<FileTarget>& targets) {
  for (const char* name : {PathInclName, LoaderScriptName}) {
    const std::string path = toolbox.PathOf(name);
    Result<FileWay> found = FindWriteTarget(toolbox, name, files);
    if (found.error && found.value.stop.reason != UnfollowedLink::Reason::None) {
      return LinkRefusal(std::move(found.error), std::move(found.value.stop));
    }
    std::string writtenTo;
    if (!found.error && found.value.Path() != path) writtenTo = found.value.Path();
    targets.push_back({path, std::move(found), std::move(writtenTo)});
  }
  return {};
}

}  // namespace halvex
