// Fuzzy text distance of str_util.
#include "common/str_util_conv.h"

#include <algorithm>
#include <vector>

namespace str_util {

std::int32_t istr_fuzzy_match(std::string_view str1, std::string_view str2) {
    auto trimmed = [](std::string_view s) {
        const auto last = s.find_last_not_of(' ');
        return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
    };
    const std::string_view a = trimmed(str1);
    const std::string_view b = trimmed(str2);
    if (a.empty() || b.empty()) return 0;

    auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
    };
    const std::size_t l1 = a.size(), l2 = b.size();
    // idist(i, j) at [i * (l2 + 1) + j]: distance of the first i and j characters.
    std::vector<std::int32_t> dist((l1 + 1) * (l2 + 1));
    auto at = [&](std::size_t i, std::size_t j) -> std::int32_t& { return dist[i * (l2 + 1) + j]; };
    for (std::size_t j = 0; j <= l2; ++j) at(0, j) = static_cast<std::int32_t>(j);
    for (std::size_t i = 0; i <= l1; ++i) at(i, 0) = static_cast<std::int32_t>(i);
    for (std::size_t i = 1; i <= l1; ++i) {
        for (std::size_t j = 1; j <= l2; ++j) {
            const std::int32_t cost = fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1;
            std::int32_t d = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // An exchange of two neighbours, each pair edited at most once.
            if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) && fold(a[i - 2]) == fold(b[j - 1]))
                d = std::min(d, at(i - 2, j - 2) + cost);
            at(i, j) = d;
        }
    }
    return at(l1, l2);
}

}  // namespace str_util
