// What the section program's fuzz harnesses share: the Pantero profile, a
// headless kit that answers every box with its default, no log files, and
// the input bytes as a file of the given name in a folder of their own.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/kit.h"
#include "sections/mde_file.h"
#include "sections/plt_data.h"

namespace pantero_fuzz {

inline std::filesystem::path folder() {
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pantero_fuzz.XXXXXX").string();
        std::filesystem::path d = mkdtemp(tmpl.data());
        std::filesystem::current_path(d);
        return d;
    }();
    return dir;
}

// Resets the program state and writes the input as `name`; the path.
inline std::string prepare(const uint8_t* data, std::size_t size, const std::string& name) {
    prg::set(prg::id::pantero);
    kit::script::reset();
    log_file::reset();
    stop_program_hook::install(stop_program_hook::throw_stopped);
    sections::reset();
    const std::string p = (folder() / name).string();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return p;
}

}  // namespace pantero_fuzz
