#include "common/record_reader.h"

#include <cstdio>

namespace record_reader {

bool read_record(std::istream& in, std::string& sRecord) {
    sRecord.clear();
    const bool first = in.tellg() == std::streampos(0);
    const std::istream::sentry ready(in, true);
    if (!ready) return false;
    std::streambuf& sb = *in.rdbuf();
    bool any = false;
    // A record that does not fit in memory ends the program through its
    // out-of-memory handler (std::bad_alloc), never as a cut record.
    for (;;) {
        const int c = sb.sbumpc();
        if (c == EOF) {
            in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
            if (!any) return false;
            break;
        }
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            if (sb.sgetc() == '\n') sb.sbumpc();
            break;
        }
        sRecord.push_back(static_cast<char>(c));
    }
    // A UTF-8 byte-order mark is no part of the first record.
    if (first && sRecord.starts_with("\xEF\xBB\xBF")) sRecord.erase(0, 3);
    // Old DOS files end in Ctrl-Z.
    if (sRecord.starts_with('\x1A')) {
        in.setstate(std::ios::eofbit);
        return false;
    }
    return true;
}

}  // namespace record_reader
