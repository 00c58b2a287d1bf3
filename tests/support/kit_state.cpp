// Linked into the test binaries that have the kit: every common_test
// fixture starts and ends with the kit's script and records emptied.
#include "kit/kit.h"
#include "tests/common/common_test_support.h"

namespace {

[[maybe_unused]] const bool registered = (common_test::further_resets().push_back(kit::script::reset), true);

}  // namespace
