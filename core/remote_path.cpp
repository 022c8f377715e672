/*
 * Splits names at their first colon and joins them again; the test for a remote path is simply
 * whether the split succeeds.
 */
#include "core/remote_path.h"

namespace duovex {

std::optional<RemotePathParts> SplitRemotePath(std::string_view path) {
  const std::size_t colon = path.find(':');
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = path.substr(0, colon);
  // "/a/b:/c" is refused here, while "nas:/c:/d" gives "nas" and "/c:/d".
  if (host.find('/') != std::string_view::npos) return std::nullopt;
  const std::string_view rest = path.substr(colon + 1);
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  return RemotePathParts{std::string(host), std::string(rest)};
}

bool IsRemotePath(std::string_view path) { return SplitRemotePath(path).has_value(); }

std::string JoinRemotePath(std::string_view host, std::string_view path) {
  std::string joined(host);
  joined += ':';
  joined += path;
  return joined;
}

}  // namespace duovex
