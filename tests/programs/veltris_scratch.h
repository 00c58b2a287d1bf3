// The scratch folder of a whole-program test of Veltris: made under the
// temporary folder with a prefix of the test's own, removed with everything
// in it when the test ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace veltris_scripts {

class scratch_folder {
public:
    explicit scratch_folder(const std::string& prefix) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
        dir_ = mkdtemp(tmpl.data());
    }
    ~scratch_folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace veltris_scripts
