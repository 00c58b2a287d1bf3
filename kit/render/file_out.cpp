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
// limit, an exception from the producer), the temporary file does not
// remain.
bool write_file_streamed(const std::string& path, const std::function<bool(const byte_sink&)>& produce) {
    if (path.empty()) return false;
    if (writer()) return writer()(path, produce);
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    const byte_sink put = [fd](const void* data, size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd, p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    };
    bool ok = false;
    try {
        ok = produce(put);
    } catch (...) {
        // Out of memory while painting, say: the caller hears of it, and no
        // half-written temporary file stays beside the user's files.
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    if (::close(fd) != 0) ok = false;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool write_file(const std::string& path, const void* data, size_t size) {
    return write_file_streamed(path, [&](const byte_sink& put) { return put(data, size); });
}

}  // namespace kit::render
