// What the Unix and the Windows sides of files in and out share: following
// symbolic links and comparing names, both through std::filesystem alone,
// and the steps of writing a set of output files, which each side takes with
// its own calls.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/files.h"

namespace vodeza {

// The file a name finally stands for: symbolic links in its last component
// are followed, a relative target read from the link's folder. A name that is
// no link, or a dangling link's missing target, is returned as it is. Throws
// std::system_error (ELOOP) for a loop of links.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// The absolute, normal form of a name with its links followed, for telling
// whether two names that do not exist yet will be one file.
std::filesystem::path NormalisedName(const std::filesystem::path& path);

struct OutputFiles::Staged {
  std::filesystem::path Path;       // as the caller named it, for its errors
  std::filesystem::path Target;     // the file itself, links followed
  std::filesystem::path Temporary;  // the new bytes beside it; empty: overwritten in place
  std::string Bytes;                // the new bytes of a file overwritten in place
  std::shared_ptr<void> Held;       // what a side keeps open from staging to placing
};

// The first step of writing `bytes` to `path`: a regular file's bytes
// written and synced to a temporary file beside it; a device's or a FIFO's,
// or those of a file whose folder takes no new file, kept for overwriting
// it. An existing file the user may not write, or a folder, is refused here.
// Throws std::system_error with the system's reason and the path.
std::unique_ptr<OutputFiles::Staged> StageOutput(const std::filesystem::path& path,
                                                 std::string_view bytes);

// The last step: the temporary file renamed over the file (or, when the
// system lets this user write the file but not replace it, its bytes written
// into it), or the kept bytes written into the file. Throws std::system_error
// with the system's reason and the path.
void PlaceOutput(OutputFiles::Staged& file);

// Removes what is left of a staged file that was not placed.
void DiscardOutput(OutputFiles::Staged& file) noexcept;

}  // namespace vodeza
