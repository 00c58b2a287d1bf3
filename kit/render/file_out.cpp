#include "kit/render/file_out.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

namespace kit::render {

namespace {
file_writer& writer() {
    static file_writer w;
    return w;
}
}  // namespace

void set_file_writer(file_writer w) { writer() = std::move(w); }

// The bytes go to a temporary file of a name no other writer uses, which is
// then renamed over the target; whatever fails (a full disk, a file-size
// limit), the temporary file does not remain.
bool write_file(const std::string& path, const void* data, size_t size) {
    if (path.empty()) return false;
    if (writer()) return writer()(path, std::string_view(static_cast<const char*>(data), size));
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace kit::render
