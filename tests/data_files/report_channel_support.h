// What the tests of the libraries' one error channel share: the lines a
// routine hands to its report_to, each with its channel, and the check that
// it hands over what is expected while writing no log, no error file and
// showing no box itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "common/log_file.h"
#include "kit/kit.h"

namespace report_channel {

struct heard {
    log_file::channel to;
    std::string line;
};

// A call and what it must hand over: the channel and the start of a line.
struct handed_over {
    const char* what;
    std::function<void(const log_file::report_to&)> call;
    std::vector<heard> expect;
};

// Every line the call handed over, in order.
inline std::vector<heard> heard_from(const std::function<void(const log_file::report_to&)>& call) {
    std::vector<heard> got;
    call([&got](const log_file::message& m) {
        for (const std::string& l : m.lines) got.push_back({m.to, l});
    });
    return got;
}

// Whether a line starting so came on that channel.
inline bool has(const std::vector<heard>& got, log_file::channel to, const std::string& start) {
    for (const heard& h : got)
        if (h.to == to && h.line.rfind(start, 0) == 0) return true;
    return false;
}

// Runs the call on a recording report_to: each expected line comes, and
// the program's log and error file and its boxes are as they were.
inline void expect_handed_over(const handed_over& c) {
    SCOPED_TRACE(c.what);
    const std::string log_before = common_test::read_all(log_file::sLogFile);
    const std::string err_before = common_test::read_all(log_file::sErrFile);
    const std::size_t boxes_before = kit::script::records_of("box").size();
    const std::vector<heard> got = heard_from(c.call);
    for (const heard& e : c.expect) EXPECT_TRUE(has(got, e.to, e.line)) << e.line;
    EXPECT_EQ(common_test::read_all(log_file::sLogFile), log_before);
    EXPECT_EQ(common_test::read_all(log_file::sErrFile), err_before);
    EXPECT_EQ(kit::script::records_of("box").size(), boxes_before);
}

}  // namespace report_channel
