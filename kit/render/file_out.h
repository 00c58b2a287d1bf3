// Writing a whole output file of the kit (images, metafiles, plot files):
// through a temporary file beside it, renamed over the target, so that a
// failed write never leaves a half-written file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace kit::render {

// Takes the next piece of the file; false when it could not be written.
using byte_sink = std::function<bool(const void* data, size_t size)>;

// false when the file could not be written (the target is then untouched).
bool write_file(const std::string& path, const void* data, size_t size);
// The same for a file made a piece at a time: produce hands each piece to
// the sink and returns false when it gave up (the target is then untouched).
bool write_file_streamed(const std::string& path, const std::function<bool(const byte_sink&)>& produce);

// A program that has its own way of replacing files hands it to the kit, and
// the kit's output files then go the same way as the program's other files:
// the writer calls produce with its sink, and is true when the file is in
// place. Empty restores the kit's own.
using file_writer =
    std::function<bool(const std::string& path, const std::function<bool(const byte_sink&)>& produce)>;
void set_file_writer(file_writer writer);

}  // namespace kit::render
