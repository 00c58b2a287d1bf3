// Resource lookup shared by dialog and menu templates. A resource is keyed by
// the module that owns it and its number, so two programs (or two modules of
// one program) may use one number for different resources.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// The owner taken when a call names only a number and the number is not
// unique among the registered resources (programs set their own name).
void set_resource_owner(std::string_view owner);
const std::string& resource_owner();

}  // namespace kit
