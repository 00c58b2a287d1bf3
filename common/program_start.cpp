/*
 * Stores the program's profile, has SIGXFSZ ignored, and gives the kit a file writer that goes
 * through the rewrite helper.
 */
#include "common/program_start.h"

#include <csignal>
#include <cstddef>
#include <functional>
#include <string>

#include "common/file_rewrite.h"
#include "kit/render/file_out.h"

namespace program_start {

void begin(prg::id which) {
    prg::set(which);
    std::signal(SIGXFSZ, SIG_IGN);
    kit::render::set_file_writer(
        [](const std::string& path, const std::function<bool(const kit::render::byte_sink&)>& produce) {
            std::string sWhy;
            // Adapts the helper's sink, which takes a string_view, to the pointer and size the
            // kit's producer passes; put's result goes back to the producer.
            const auto made = [&](const file_rewrite::piece_sink& put) {
                return produce([&](const void* data, std::size_t size) {
                    return put(std::string_view(static_cast<const char*>(data), size));
                });
            };
            return file_rewrite::rewrite_file_made(path, made, sWhy) == 0;
        });
}

}  // namespace program_start
