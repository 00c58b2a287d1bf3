#include "kit/render/file_out.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kit::render {

bool write_file(const std::string& path, const void* data, size_t size) {
    if (path.empty()) return false;
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        f.close();
        if (!f) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace kit::render
