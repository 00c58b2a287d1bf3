/*
 * Keeps one process-wide owner name, empty until set, which resource_table::find prefers when
 * given only a number.
 */
#include "kit/core/resources.h"

#include "kit/core/resource_table.h"

namespace kit {

namespace {
std::string& owner_name() {
    static std::string s;
    return s;
}
}  // namespace

void set_resource_owner(std::string_view owner) { owner_name() = std::string(owner); }
const std::string& resource_owner() { return owner_name(); }

}  // namespace kit
