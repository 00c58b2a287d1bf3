/*
 * Packs message-box and file-selector calls into request records, hands them to the current front
 * end and leaves the answer in the kit's shared state (common_answer) instead of returning it. The
 * file selector also checks and completes the chosen paths before it writes them to the caller's
 * name. One helper splits filter strings, both for matching names and for the extension added to a
 * saved file.
 */
#include "kit/core/boxes.h"

#include <fnmatch.h>

#include <filesystem>

#include "kit/core/codes.h"
#include "kit/core/error.h"
#include "kit/core/front_end.h"
#include "kit/core/os.h"
#include "kit/core/state.h"

namespace kit {

namespace {

namespace fs = std::filesystem;

// Patterns of a filter: every second part ("Description|*.a;*.b|...").
std::vector<std::string> patterns(std::string_view filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        size_t bar = filter.find('|', start);
        if (bar == std::string_view::npos) {
            // A filter that ends in a bar adds no empty last part.
            if (start < filter.size()) parts.emplace_back(filter.substr(start));
            break;
        }
        parts.emplace_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::string> out;
    // "Data|*.a; *.b|" splits into "Data" and "*.a; *.b"; the odd parts hold the patterns, here
    // "*.a" and "*.b".
    for (size_t i = 1; i < parts.size(); i += 2) {
        std::string_view p = parts[i];
        size_t s = 0;
        while (s <= p.size()) {
            size_t semi = p.find(';', s);
            std::string one(p.substr(s, semi == std::string_view::npos ? std::string_view::npos : semi - s));
            while (!one.empty() && one.front() == ' ') one.erase(one.begin());
            while (!one.empty() && one.back() == ' ') one.pop_back();
            if (!one.empty()) out.push_back(one);
            if (semi == std::string_view::npos) break;
            s = semi + 1;
        }
    }
    return out;
}

std::string absolute(const std::string& p) {
    std::error_code ec;
    auto a = fs::absolute(fs::path(p), ec);
    return ec ? p : a.lexically_normal().string();
}

}  // namespace

bool filter_matches(std::string_view filter, std::string_view file_name) {
    std::string name = fs::path(std::string(file_name)).filename().string();
    for (const auto& p : patterns(filter))
        if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    return false;
}

void WMessageBox(int buttons, int icon, int default_button, std::string_view text,
                 std::string_view title) {
    box_request r;
    r.buttons = buttons;
    r.icon = icon;
    r.default_button = default_button;
    r.text = std::string(text);
    r.title = std::string(title);
    detail::st().common_answer = current_front_end().message_box(r);
}

void WSelectFile2(std::string_view filter, int flags, std::string& name, std::string_view title) {
    auto& s = detail::st();
    file_request r;
    r.filter = std::string(filter);
    r.flags = flags;
    r.name = name;
    r.title = std::string(title);
    // Set before asking, so that each early return below reads as a cancel and leaves name as it
    // was.
    s.common_answer = answer_cancel;
    auto chosen = current_front_end().select_file(r);
    if (!chosen || chosen->empty()) return;
    std::vector<std::string> paths;
    for (const auto& p : *chosen) paths.push_back(absolute(p));
    if (!(flags & sel_multiple)) paths.resize(1);
    const bool save = flags & sel_save;
    for (auto& p : paths) {
        // The first pattern supplies a missing extension: "model" with "*.abc" becomes
        // "model.abc". A wildcard after the dot, as in "*.*", adds nothing.
        if (save && fs::path(p).extension().empty()) {
            auto pats = patterns(filter);
            if (!pats.empty() && pats[0].rfind("*.", 0) == 0 && pats[0].find_first_of("*?", 2) == std::string::npos)
                p += pats[0].substr(1);
        }
        // One missing file refuses the whole selection, not just that file.
        if (!save && (flags & (sel_prompt | sel_must_exist)) && !file_exists(p)) {
            std::error_code ec;
            current_front_end().note("refused", fs::is_directory(p, ec) ? p + " is a folder, not a file"
                                                                        : "file does not exist: " + p);
            return;
        }
    }
    if (paths.size() == 1) {
        name = paths[0];
    } else {
        // The NULs become part of the string, so readers must go by its size and not stop at the
        // first one.
        name = fs::path(paths[0]).parent_path().string();
        for (const auto& p : paths) {
            name += '\0';
            name += fs::path(p).filename().string();
        }
    }
    // A failed change of directory is ignored; the choice still counts as OK.
    if (flags & sel_change_dir) {
        std::error_code ec;
        fs::current_path(fs::path(paths[0]).parent_path(), ec);
    }
    s.common_answer = answer_ok;
}

void WSelectFile(std::string_view filter, int flags, std::string& name, std::string_view title) {
    WSelectFile2(filter, flags, name, title);
}

}  // namespace kit
