#pragma once
// Pictures of other machines, known only by their fingerprints: named "host:/path" in every
// list and output. This machine never opens, stats or removes such a file; every place that
// would touch a file asks IsRemotePath first. A path of this machine's own lists is always
// absolute, so it can never be taken for one.

#include <optional>
#include <string>
#include <string_view>

namespace duovex {

struct RemotePathParts {
  std::string host;
  std::string path;  // absolute on its host
};

// "host:/path": a name without '/' before the first ':' and an absolute path after it.
bool IsRemotePath(std::string_view path);
std::optional<RemotePathParts> SplitRemotePath(std::string_view path);
std::string JoinRemotePath(std::string_view host, std::string_view path);

}  // namespace duovex
