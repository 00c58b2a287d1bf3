#include "common/prg.h"

#include <cstdio>

int main() {
    prg::set(prg::id::braxenol);
    const auto& p = prg::current();
    std::printf("%s %s (%s)\n", p.title.c_str(), p.sVersn.c_str(), p.sUpdate.c_str());
    return 0;
}
