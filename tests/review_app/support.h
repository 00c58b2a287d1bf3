// Shared fixture of the review program's tests: a fresh store, metadata and
// log, the review program's profile and a scratch folder.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../common/common_test_support.h"
#include "metadata/mdp_data.h"
#include "review_app/avg_file.h"
#include "review_app/reset_all.h"
#include "review_app/review_prep.h"
#include "review_app/tmd_avg.h"
#include "review_plots/tmd_data.h"

namespace review_test {

// Makes a folder one nothing can be created in, renamed in or removed from
// (on) or undoes it (off): without write permission, or (for root, whom
// permissions do not bind) marked immutable. False when that cannot be done.
inline bool lock_folder(const std::filesystem::path& d, bool on) {
    if (::geteuid() != 0) {
        std::filesystem::permissions(d, std::filesystem::perms::owner_write,
                                     on ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
        return true;
    }
    const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

class ReviewTest : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        prg::set(prg::id::veltris);
        int32_t ierr = 0;
        log_file::log_initialize("veltris", ierr);
        review_app::reset_all();
    }
    void TearDown() override {
        tmd_data::NTrn = 0;
        CommonTest::TearDown();
    }
    static std::string data(const std::string& name) {
        return std::string(TEM_TEST_DATA_DIR) + "/review_app/" + name;
    }
    static tmd_data::Trn& trn(int i) { return tmd_data::hTrn[static_cast<std::size_t>(i - 1)]; }
    common_test::ScratchDir dir;
};

}  // namespace review_test
