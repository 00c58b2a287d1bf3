#include "common/program_start.h"

#include <csignal>
#include <string>

#include "common/file_rewrite.h"
#include "kit/render/file_out.h"

namespace program_start {

void begin(prg::id which) {
    prg::set(which);
    std::signal(SIGXFSZ, SIG_IGN);
    kit::render::set_file_writer([](const std::string& path, std::string_view bytes) {
        std::string sWhy;
        return file_rewrite::rewrite_file(path, bytes, sWhy) == 0;
    });
}

}  // namespace program_start
