#include "common/record_reader.h"

namespace record_reader {

bool read_record(std::istream& in, std::string& sRecord) {
    if (!std::getline(in, sRecord)) return false;
    if (!sRecord.empty() && sRecord.back() == '\r') sRecord.pop_back();
    return true;
}

}  // namespace record_reader
