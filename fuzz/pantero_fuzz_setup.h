// What the section program's fuzz harnesses share besides harness.h: the
// Pantero profile and its clean state, and the input bytes as a file of the
// given name in a folder of their own.
#pragma once

#include <cstdlib>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness.h"
#include "kit/kit.h"
#include "sections/mde_file.h"
#include "sections/store.h"
#include "sections/plt_data.h"
#include "sections/reset_all.h"

namespace pantero_fuzz {

// The folder of the run's files (also the current folder, where the log
// and error files go); removed when the run ends.
inline std::filesystem::path folder() {
    struct scratch {
        std::filesystem::path dir;
        scratch() {
            std::string tmpl = (std::filesystem::temp_directory_path() / "pantero_fuzz.XXXXXX").string();
            dir = mkdtemp(tmpl.data());
            std::filesystem::current_path(dir);
        }
        ~scratch() {
            std::error_code ec;
            std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
            std::filesystem::remove_all(dir, ec);
        }
    };
    static const scratch s;
    return s.dir;
}

// Resets the program state and writes the input as `name`; the path.
inline std::string prepare(sections::store& S, const uint8_t* data, std::size_t size, const std::string& name) {
    fuzz_harness::fresh_state(prg::id::pantero);
    // A state that cannot be reset is no input to try.
    if (sections::reset_all(S) != 0) std::abort();
    const std::string p = (folder() / name).string();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return p;
}

}  // namespace pantero_fuzz
