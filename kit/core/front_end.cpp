#include "kit/core/front_end.h"

namespace kit {

namespace {
std::unique_ptr<front_end>& slot() {
    static std::unique_ptr<front_end> fe;
    return fe;
}
}  // namespace

front_end& current_front_end() {
    auto& fe = slot();
    if (!fe) fe = make_headless_front_end();
    return *fe;
}

void install_front_end(std::unique_ptr<front_end> fe) { slot() = std::move(fe); }

}  // namespace kit
