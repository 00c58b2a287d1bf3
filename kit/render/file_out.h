// Writing a whole output file of the kit (images, metafiles, plot files):
// through a temporary file beside it, renamed over the target, so that a
// failed write never leaves a half-written file.
#pragma once

#include <cstddef>
#include <string>

namespace kit::render {

// false when the file could not be written (the target is then untouched).
bool write_file(const std::string& path, const void* data, size_t size);

}  // namespace kit::render
