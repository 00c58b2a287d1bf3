#include "common/record_reader.h"

namespace record_reader {

bool read_record(std::istream& in, std::string& sRecord) {
    const bool first = in.tellg() == std::streampos(0);
    if (!std::getline(in, sRecord)) return false;
    if (!sRecord.empty() && sRecord.back() == '\r') sRecord.pop_back();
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
