/*
 * Finds entries of the kKinds table by code, menu command or word, lists its words, and tells from
 * a grid file's first bytes which export wrote it.
 */
#include "sections/export_kinds.h"

#include <fstream>

#include "common/str_util.h"

namespace sections::export_kinds {

const kind* of_code(int32_t code) {
    for (const kind& k : kKinds)
        if (k.code == code) return &k;
    return nullptr;
}

const kind* of_menu(int32_t menu) {
    for (const kind& k : kKinds)
        if (k.menu == menu) return &k;
    return nullptr;
}

const kind* of_word(std::string_view sUpper) {
    for (const kind& k : kKinds)
        if (!k.word.empty() && sUpper.find(k.word) != std::string_view::npos) return &k;
    return nullptr;
}

std::string words() {
    std::string s, last;
    for (const kind& k : kKinds) {
        if (k.word.empty()) continue;
        // Each word waits in last until another follows, so that the final one can take the " and
        // "; a single word comes back alone.
        if (!last.empty()) s += (s.empty() ? "" : ", ") + last;
        last = std::string(k.word);
    }
    return s.empty() ? last : s + " and " + last;
}

int32_t written_by(const std::string& sPath) {
    const auto dot = sPath.rfind('.');
    if (dot == std::string::npos || str_util::str_upcase(sPath.substr(dot)) != ".GRD") return 0;
    std::ifstream in(sPath, std::ios::binary);
    if (!in) return 0;
    // Surfer's grids begin with their tag (DSBB binary, DSAA text, DSRB
    // Surfer 7); a Geosoft grid with a 512-byte header of numbers.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    if (in.gcount() == 4 && head.starts_with("DS")) return kSurfer;
    in.seekg(0, std::ios::end);
    // A file under four bytes has left the stream failed, so tellg gives -1 and the answer is 0.
    return in.tellg() >= std::streamoff(512) ? kGeosoft : 0;
}

}  // namespace sections::export_kinds
