/*
 * Hands out the key, display and factor tables that depend on the running program. Each accessor
 * asks again at every call and returns a span over a constexpr array, so the span stays valid for
 * the whole run. Keys and display texts must switch on the same program, since one stored position
 * indexes both.
 */
#include "metadata/enm_data.h"

#include "common/prg.h"

namespace enm_data {

namespace {
// Divide a time by its entry here: 250 msec / 1000 = 0.25 s. The reciprocal table below needs a
// multiplication instead: 250 * 0.001.
constexpr std::array<float, 3> kTimePerSecond{1.0E6f, 1000.0f, 1.0f};
constexpr std::array<float, 3> kSecondsPerTime{1.0E-6f, 1.0E-3f, 1.0f};
constexpr std::array<std::string_view, 6> kB{"PT/A", "NT/A", "T/A", "PT", "NT", "T"};
constexpr std::array<std::string_view, 6> kBDisplay{"pT/A", "nT/A", "T/A", "pT", "nT", "T"};
constexpr std::array<std::string_view, 6> kBMicro{"PT/A", "NT/A", "UT/A", "PT", "NT", "UT"};
constexpr std::array<std::string_view, 6> kBMicroDisplay{"pT/A", "nT/A", "uT/A",
                                                         "pT",   "nT",   "uT"};
constexpr std::array<std::string_view, 1> kRes{"OHM-M"};
constexpr std::array<std::string_view, 1> kResOld{"OHM-"};
constexpr std::array<std::string_view, 5> kVkr{"VKR16", "VKR32", "VKR32II", "VKR32-24", "OTHER"};
constexpr std::array<std::string_view, 5> kVkrDisplay{"VKR16", "VKR32", "VKR32ii", "VKR32-24",
                                                      "Other"};
// NIM takes position 5 and moves OTHER to 6, so a stored 5 means something else in Veltris.
constexpr std::array<std::string_view, 6> kVkrNim{"VKR16",    "VKR32", "VKR32II",
                                                  "VKR32-24", "NIM",   "OTHER"};
constexpr std::array<std::string_view, 6> kVkrNimDisplay{"VKR16",    "VKR32", "VKR32ii",
                                                         "VKR32-24", "Nim",   "Other"};
bool pantero() { return prg::is(prg::id::pantero); }
bool veltris() { return prg::is(prg::id::veltris); }
}  // namespace

std::span<const float> fTimeUnit() { return pantero() ? kSecondsPerTime : kTimePerSecond; }
keys CBunit() { return pantero() ? keys(kBMicro) : keys(kB); }
std::span<const std::string_view> sBUnit() { return pantero() ? keys(kBMicroDisplay) : keys(kBDisplay); }
keys CResUnit() { return pantero() ? keys(kResOld) : keys(kRes); }
// The two arrays differ in length and hence in type; converting both to keys gives the conditional
// one type.
keys CVkrType() { return veltris() ? keys(kVkrNim) : keys(kVkr); }
std::span<const std::string_view> sVkrType() { return veltris() ? keys(kVkrNimDisplay) : keys(kVkrDisplay); }

}  // namespace enm_data
