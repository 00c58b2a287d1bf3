// Steps the review program runs on the transients it holds: window edges,
// the order of the transients, the data ranges of the plots, B from dB/dt,
// the moving-average filter, auto skip and the receivers' positions from a
// station file; and the decimals a value needs in the contour file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "review_plots/tmd_data.h"
#include "review_plots/review_store.h"

namespace review_app {

// Fills the window begins and ends the file did not give.
void get_twwidth(review_plots::review_store& rs);
// Sorts the store by component, frequency, station offset (moving loop) or
// transmitter station, receiver station and input position. Status 1 with
// fewer than two transients.
void sort_tem_data(review_plots::review_store& rs, int32_t& istatus);
// Axis ranges of every transient.
void tem_trn_data_range(int32_t NTrns, std::span<tmd_data::Trn> hTrns, int32_t& istatus);

// B (pT/A) from dB/dt (uV/A) of every transient. Status 1 without data.
void dbdt_2_b(review_plots::review_store& rs, int32_t& istatus);
// The trapezoid form for Hz transients with a late-time tail.
void dbzdt_2_bz(review_plots::review_store& rs, int32_t& istatus);

// Inverse hyperbolic sine, odd to the last bit.
float asinh(float x);
// Five-point Gaussian moving average of dB/dt and apparent resistivity.
void gma_time(review_plots::review_store& rs, int32_t& istatus);

// Auto-skip settings, kept for the run.
struct autoskip_settings {
    int32_t ITWBEG = 1;
    int32_t ITWEND = 64;
    bool bApplyErrorFloor = true;
    float ErrorFloor = 50.0f;
    bool bDropNegativeData = true;
    bool bDropPositiveSlope = true;
};
// Dialog 101; status 1 after Cancel.
void autoskip_edit(int32_t MTWK, autoskip_settings& s, int32_t& istatus);
// A receiver's plan place (east, north), when it is known.
using receiver_place = std::optional<std::array<double, 2>>;
// The receivers' places, transient by transient: a transient's own, else
// (fixed-loop surveys) the station file's at its station, read when the
// file exists; the store is left as it is.
std::vector<receiver_place> receiver_places(review_plots::review_store& rs, const std::string& sStnFile);
// The rules alone, on every transient of the store; the places by
// transient (a transient beyond them is placed by its own position).
void autoskip_apply(review_plots::review_store& rs, const autoskip_settings& s,
                    std::span<const receiver_place> places = {});
// Dialog (showing and keeping the settings), then the rules, with the
// receivers placed as receiver_places finds them. Status 1 without data or
// after Cancel.
void autoskip_filter(review_plots::review_store& rs, autoskip_settings& hAutoSkip, const std::string& sStnFile,
                     int32_t& istatus);

// Receiver positions and orientations interpolated from the station file,
// then the plan view.
void tem_rxstn_xyzhpr(review_plots::review_store& rs, const std::string& sStnFile, int32_t& istatus);
void tem_map_view_plot(review_plots::review_store& rs, const std::string& sStnFile, int32_t& istatus);

}  // namespace review_app
