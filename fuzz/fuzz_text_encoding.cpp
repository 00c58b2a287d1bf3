// The encoding of a text file decided from its first bytes, its text
// decoded and encoded back, and the records of the stream the readers
// open over it. A UTF-16 file with its mark and an even length comes back
// byte for byte from its text; a plain one is its own text; a refused one
// reads no record.
#include <string>
#include <string_view>

#include "common/record_reader.h"
#include "common/text_encoding.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_harness::fresh_state(prg::id::kaspero);
    using text_encoding::encoding;
    const std::string_view bytes = fuzz_harness::text(data, size);
    const encoding e = text_encoding::of_bytes(bytes);
    if (text_encoding::readable(e)) {
        const std::string text = text_encoding::decoded(bytes, e);
        const std::string back = text_encoding::encoded(text, e);
        const bool whole = e == encoding::plain || ((e == encoding::utf16le || e == encoding::utf16be) && size % 2 == 0) ||
                           (e == encoding::utf8_mark && !text.starts_with("\xEF\xBB\xBF"));
        if (whole && back != bytes) __builtin_trap();
    } else if (text_encoding::refusal(e, "f.txt").empty()) {
        __builtin_trap();  // a refusal always says why
    }
    // Any text, Latin-1 or not UTF-8 at all, goes into UTF-16 and reads back.
    for (const encoding u : {encoding::utf16le, encoding::utf16be}) {
        const std::string out = text_encoding::encoded(bytes, u);
        if (text_encoding::of_bytes(out) != u && !(out.size() >= 4 && out[2] == '\0' && out[3] == '\0')) __builtin_trap();
        (void)text_encoding::decoded(out, u);
    }
    static fuzz_harness::input_file file("text.mde");
    text_encoding::ifstream in(file.write(data, size));
    if (in.refused() == text_encoding::readable(e)) __builtin_trap();
    int n = 0;
    for (std::string rec; record_reader::read_record(in, rec);) ++n;
    if (in.refused() && n != 0) __builtin_trap();
    return 0;
}
