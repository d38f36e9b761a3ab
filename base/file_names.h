// What the Unix and the Windows sides of files in and out share: following
// symbolic links and comparing names, both through std::filesystem alone.
#pragma once

#include <filesystem>

namespace vodeza {

// The file a name finally stands for: symbolic links in its last component
// are followed, a relative target read from the link's folder. A name that is
// no link, or a dangling link's missing target, is returned as it is. Throws
// std::system_error (ELOOP) for a loop of links.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// The absolute, normal form of a name with its links followed, for telling
// whether two names that do not exist yet will be one file.
std::filesystem::path NormalisedName(const std::filesystem::path& path);

}  // namespace vodeza
