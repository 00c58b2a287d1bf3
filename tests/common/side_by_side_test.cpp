// Items done side by side in worker processes: what the workers log comes
// out in item order whatever order they finish in, a worker's stop stops
// the program in its turn, a worker that dies is named, the program's own
// replays run in order, and the worker count follows TEM_WORKERS or the CPUs.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/side_by_side.h"
#include "common/stop_program.h"
#include "common_test_support.h"

namespace {

using common_test::read_all;

// The tests run with TEM_WORKERS set or unset in the environment of this very process, so it is
// removed after each one, before the base class cleans up.
class SideBySide : public common_test::CommonTest {
protected:
    void TearDown() override {
        unsetenv("TEM_WORKERS");
        common_test::CommonTest::TearDown();
    }
};

// Item k logs two lines, an error-file line when odd and a log-area line,
// and the later items finish first.
std::string item(int32_t k) {
    log_file::logtext("item " + std::to_string(k));
    ::usleep(static_cast<useconds_t>((9 - k) * 4000));
    // The error text is passed through log_file::sError, with the argument 1 matching the one line
    // filled in.
    if (k % 2 == 1) {
        log_file::sError[0] = "odd item " + std::to_string(k);
        log_file::logerr_file(1);
    }
    log_file::logtext_screen("screen " + std::to_string(k));
    log_file::logtext_file("done " + std::to_string(k));
    // The suffix carries back to the parent whether recording() held where the item ran; the
    // expected results have it even with a single worker.
    return "result " + std::to_string(k) + (side_by_side::recording() ? " recorded" : "");
}

TEST_F(SideBySide, LogErrorFileAndResultsComeInItemOrder) {
    common_test::ScratchDir dir;
    std::string first_log, first_err;
    // One worker, fewer workers than items, and one worker per item must all give the same files.
    // The first pass supplies the reference text for the other two.
    for (const int32_t workers : {1, 3, 9}) {
        SCOPED_TRACE(workers);
        // Whole files are compared between passes, so each pass has to start run.log and run.err
        // afresh.
        EXPECT_EQ(log_file::log_initialize("run"), 0);
        std::vector<std::string> taken;
        side_by_side::job j;
        j.run = item;
        j.take = [&](int32_t k, std::string_view r) { taken.push_back(std::to_string(k) + ":" + std::string(r)); };
        std::string why;
        ASSERT_EQ(side_by_side::run(9, workers, j, why), 0) << why;
        log_file::log_close();
        std::vector<std::string> expected;
        for (int k = 1; k <= 9; ++k) expected.push_back(std::to_string(k) + ":result " + std::to_string(k) + " recorded");
        EXPECT_EQ(taken, expected);
        const std::string log = read_all(dir.file("run.log")), err = read_all(dir.file("run.err"));
        // "done 1" directly follows "item 1" although a screen line was logged between them:
        // logtext_screen text stays out of the log file.
        EXPECT_NE(log.find("item 1\ndone 1\nitem 2\ndone 2\nitem 3\n"), std::string::npos) << log;
        EXPECT_NE(err.find(" odd item 1\n \n odd item 3\n"), std::string::npos) << err;
        // NTextBuffer is a count, so the newest line is at NTextBuffer - 1. It is "screen 9"
        // because the later "done 9" goes to the file only.
        EXPECT_EQ(log_file::sTextBuffer[static_cast<std::size_t>(log_file::NTextBuffer - 1)], "screen 9");
        if (first_log.empty()) {
            first_log = log;
            first_err = err;
        }
        EXPECT_EQ(log, first_log);
        EXPECT_EQ(err, first_err);
        EXPECT_FALSE(side_by_side::recording());
    }
}

TEST_F(SideBySide, AWorkerThatStopsStopsTheProgramAfterTheItemsBeforeIt) {
    common_test::ScratchDir dir;
    EXPECT_EQ(log_file::log_initialize("run"), 0);
    std::vector<int32_t> taken;
    side_by_side::job j;
    j.run = [](int32_t k) {
        log_file::logtext("item " + std::to_string(k));
        // The stop happens in the worker of item 3, yet has to take effect in the parent. There it
        // surfaces as run_ended with the same status, once items 1 and 2 are taken and item 3's
        // own log line is replayed.
        if (k == 3) stop_program(1);
        return std::string();
    };
    j.take = [&](int32_t k, std::string_view) { taken.push_back(k); };
    std::string why;
    try {
        side_by_side::run(6, 4, j, why);
        ADD_FAILURE() << "the run went on past the stop";
    } catch (const run_ended& s) {
        EXPECT_EQ(s.status, 1);
    }
    EXPECT_EQ(taken, (std::vector<int32_t>{1, 2}));
    const std::string log = read_all(dir.file("run.log"));
    EXPECT_NE(log.find("item 1\nitem 2\nitem 3\n"), std::string::npos);
    // Item 4 may well have run in another worker, but its recorded lines are dropped because the
    // stop comes earlier in item order.
    EXPECT_EQ(log.find("item 4"), std::string::npos);
}

TEST_F(SideBySide, AWorkerThatEndsWithoutItsResultIsNamed) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* said;
    };
    // Three ways to end without a result: a signal (SIGKILL is 9), an exception that leaves the
    // item, and a direct exit with a status. Each has its own wording in the message.
    const std::vector<Case> cases{
        {"killed", [] { ::raise(SIGKILL); }, "the worker of item 2 was ended by signal 9"},
        {"exception", [] { throw std::runtime_error("no memory left"); }, "the worker of item 2 failed: no memory left"},
        {"exit", [] { std::_Exit(3); }, "the worker of item 2 ended with status 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> taken;
        side_by_side::job j;
        // The fault runs inside a worker process, so it ends that process and not the test
        // program.
        j.run = [&](int32_t k) {
            if (k == 2) c.fault();
            ::usleep(20000);
            return std::string();
        };
        j.take = [&](int32_t k, std::string_view) { taken.push_back(k); };
        std::string why;
        // -1 is the result for a lost worker, with the reason in the last argument; a replay that
        // ends the run gives its own value instead.
        EXPECT_EQ(side_by_side::run(4, 2, j, why), -1);
        EXPECT_EQ(why, c.said);
        // Item 1 may or may not be taken before the loss is seen; nothing after it is.
        for (const int32_t k : taken) EXPECT_EQ(k, 1);
    }
}

TEST_F(SideBySide, TheProgramsOwnReplaysRunInOrderAndMayEndTheRun) {
    constexpr uint8_t kind = side_by_side::first_free_kind;
    std::vector<std::string> replayed;
    // The handler runs in the parent, so it can append to this local vector; a worker could only
    // change its own copy.
    side_by_side::on_replay(kind, [&](std::string_view p) {
        side_by_side::unpacker u(p);
        const auto k = u.get<int32_t>();
        const std::string text = u.text();
        // Reading past the packed bytes must turn ok() false. If it did not, " ?" would be
        // appended and the comparison below would fail.
        const auto past_end = u.get<double>();  // nothing more was packed
        replayed.push_back(std::to_string(k) + " " + text + (u.ok() ? " ?" : ""));
        (void)past_end;
        // A nonzero value ends the run and becomes the result of run(): "halt" from item 3 gives
        // 6, so item 3 is not taken and items 4 and 5 are not replayed.
        return text == "halt" ? 6 : 0;
    });
    std::vector<int32_t> taken;
    side_by_side::job j;
    j.run = [](int32_t k) {
        side_by_side::packer p;
        // The number goes in before the text, the order in which the handler unpacks them.
        p.put(k).text(k == 3 ? "halt" : "go");
        side_by_side::record(kind, p.bytes);
        return std::string();
    };
    j.take = [&](int32_t k, std::string_view) { taken.push_back(k); };
    std::string why;
    EXPECT_EQ(side_by_side::run(5, 5, j, why), 6);
    EXPECT_EQ(replayed, (std::vector<std::string>{"1 go", "2 go", "3 halt"}));
    EXPECT_EQ(taken, (std::vector<int32_t>{1, 2}));
    // The registered handler refers to the local vector replayed, so it has to be replaced before
    // that vector goes out of scope.
    side_by_side::on_replay(kind, {});
}

TEST_F(SideBySide, WorkerCountFromTheSettingOrTheCpus) {
    const int32_t cpus = side_by_side::cpus_allowed();
    ASSERT_GE(cpus, 1);
    struct Case {
        const char* setting;  // nullptr: not set
        int32_t items, workers;
    };
    // The count is the setting, or else the CPUs, capped by the number of items but at least 1:
    // "3" with 2 items gives 2, and "7" with no items gives 1. The whole text must be a positive
    // number, so "4x" is not read as 4.
    const std::vector<Case> cases{
        {nullptr, 1000, std::min(cpus, 1000)},
        {nullptr, 1, 1},
        {"3", 100, 3},
        {"3", 2, 2},  // never more workers than items
        {"1", 100, 1},
        {"0", 100, std::min(cpus, 100)},  // not a worker count: the CPUs
        {"-2", 100, std::min(cpus, 100)},
        {"4x", 100, std::min(cpus, 100)},
        {"", 100, std::min(cpus, 100)},
        {"7", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        if (c.setting) setenv("TEM_WORKERS", c.setting, 1);
        else unsetenv("TEM_WORKERS");
        EXPECT_EQ(side_by_side::workers_for(c.items), c.workers);
    }
}

TEST_F(SideBySide, ThreadsOfAnItemShareTheCpus) {
    const int32_t cpus = side_by_side::cpus_allowed();
    // Outside a run the caller may use every allowed CPU as well.
    EXPECT_EQ(side_by_side::threads_for_item(), cpus);
    std::vector<int32_t> threads;
    side_by_side::job j;
    // The thread count is asked for where the item runs and travels back as the result text, since
    // it depends on how many workers share the CPUs.
    j.run = [](int32_t) { return std::to_string(side_by_side::threads_for_item()); };
    j.take = [&](int32_t, std::string_view r) { threads.push_back(std::stoi(std::string(r))); };
    std::string why;
    ASSERT_EQ(side_by_side::run(3, 1, j, why), 0);
    // One item at a time: each has every CPU.
    EXPECT_EQ(threads, (std::vector<int32_t>{cpus, cpus, cpus}));
}

}  // namespace
