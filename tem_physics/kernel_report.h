// Messages of the physics routines. A routine here never shows a message or
// ends the run: it hands its messages to the caller, in the order it met
// them, and the program reports each one (error file and "ERROR" box) with
// these lines.
#pragma once

#include <string>
#include <vector>

namespace tem_physics {

// The lines of one message, first line first.
using report = std::vector<std::string>;
// The messages of one call, in order.
using reports = std::vector<report>;

}  // namespace tem_physics
