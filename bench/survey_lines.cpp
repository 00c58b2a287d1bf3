// Whole survey lines through the programs, as a user runs them: Braxenol on
// a line of 240 in-loop soundings, Mirso on a line of 30 (with the model
// file Braxenol writes for it), each run as its own process, headless, on 1
// CPU and on every CPU this process may use (the argument: the run's CPU
// affinity). The soundings are the bundled example's three, repeated along
// the line, each with 3 % noise of its own on top of the example's.
//
// The programs are those of this build, or those in the folder named by
// TEM_BENCH_PROGRAMS (to measure another build the same way).
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/side_by_side.h"

namespace fs = std::filesystem;

namespace {

std::string programs() {
    if (const char* p = std::getenv("TEM_BENCH_PROGRAMS"); p && *p) return p;
    return std::string(TEM_BINARY_DIR) + "/programs";
}

// The example line's control file with n soundings.
std::string line_text(int n) {
    std::ifstream in(std::string(TEM_SOURCE_DIR) + "/examples/line10_inloop.ivx");
    std::ostringstream out;
    std::vector<std::vector<std::string>> rows;
    bool data = false;
    for (std::string s; std::getline(in, s);) {
        if (!data) {
            if (s.rfind("NumStn=", 0) == 0) s = "NumStn=" + std::to_string(n) + ",NumTW=20";
            out << s << '\n';
            data = s.rfind("Station,", 0) == 0;
            continue;
        }
        std::vector<std::string> f;
        std::stringstream ss(s);
        for (std::string v; std::getline(ss, v, ',');) f.push_back(v);
        if (f.size() >= 13) rows.push_back(f);
    }
    std::mt19937 rng(47);
    std::normal_distribution<double> noise(0.0, 0.03);
    for (int k = 0; k < n; ++k) {
        for (int w = 0; w < 20; ++w) {
            std::vector<std::string> f = rows[static_cast<std::size_t>((k % 3) * 20 + w)];
            f[0] = f[4] = f[5] = std::to_string(100 * (k + 1));
            f[1] = std::to_string(5000 + 10 * k);
            char v[32];
            std::snprintf(v, sizeof v, "%.5E", std::stod(f[8]) * (1.0 + noise(rng)));
            f[8] = v;
            f.resize(13);
            for (std::size_t i = 0; i < f.size(); ++i) out << (i ? "," : "") << f[i];
            out << '\n';
        }
    }
    return out.str();
}

// Runs a program in dir on `cpus` CPUs of this process's set; its status.
int run(const std::string& program, const fs::path& dir, const std::vector<std::string>& args, int cpus,
        const std::string& script = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        cpu_set_t allowed, use;
        CPU_ZERO(&use);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            int taken = 0;
            for (int c = 0; c < CPU_SETSIZE && taken < cpus; ++c) {
                if (!CPU_ISSET(c, &allowed)) continue;
                CPU_SET(c, &use);
                ++taken;
            }
            ::sched_setaffinity(0, sizeof use, &use);
        }
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("TEM_WORKERS");
        if (script.empty()) ::unsetenv("TEM_KIT_SCRIPT");
        else ::setenv("TEM_KIT_SCRIPT", script.c_str(), 1);
        const std::string exe = programs() + "/" + program;
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(126);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int st = 0;
    if (pid < 0 || ::waitpid(pid, &st, 0) < 0) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

fs::path scratch(const std::string& name) {
    const fs::path d = fs::temp_directory_path() / ("bench_survey_lines_" + std::to_string(::getpid())) / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void BM_BraxenolLine240(benchmark::State& state) {
    const int cpus = static_cast<int>(state.range(0));
    const std::string text = line_text(240);
    const fs::path d = scratch("braxenol");
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& e : fs::directory_iterator(d)) fs::remove_all(e.path());
        std::ofstream(d / "line.ivx") << text;
        state.ResumeTiming();
        if (run("braxenol", d, {"line.ivx"}, cpus) != 0) {
            state.SkipWithError("braxenol failed");
            break;
        }
    }
    state.counters["soundings/s"] = benchmark::Counter(240.0 * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    fs::remove_all(d.parent_path());
}

void BM_MirsoLine30(benchmark::State& state) {
    const int cpus = static_cast<int>(state.range(0));
    const fs::path models = scratch("mirso_models");
    std::ofstream(models / "line.ivx") << line_text(30);
    if (run("braxenol", models, {"line.ivx"}, side_by_side::cpus_allowed()) != 0) {
        state.SkipWithError("braxenol could not make the model file");
        return;
    }
    const std::string script = std::string(TEM_SOURCE_DIR) + "/examples/scripts/mirso-layered.script";
    const fs::path d = scratch("mirso");
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& e : fs::directory_iterator(d)) fs::remove_all(e.path());
        for (const char* ext : {".ivx", ".m1d"}) fs::copy_file(models / ("line" + std::string(ext)), d / ("line" + std::string(ext)));
        state.ResumeTiming();
        if (run("mirso", d, {"line.ivx"}, cpus, script) != 0) {
            state.SkipWithError("mirso failed");
            break;
        }
    }
    state.counters["stations/s"] = benchmark::Counter(30.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    fs::remove_all(d.parent_path());
}

void cpu_counts(benchmark::internal::Benchmark* b) {
    b->Arg(1);
    if (const int all = side_by_side::cpus_allowed(); all > 1) b->Arg(all);
}

BENCHMARK(BM_BraxenolLine240)->Apply(cpu_counts)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MirsoLine30)->Apply(cpu_counts)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
