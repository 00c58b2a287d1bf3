// The current metadata records of the run: one instance per group, filled by
// the metadata sources of the data file being read and read by the control
// file and the survey model.
#pragma once

#include "metadata/mdd_data.h"

namespace mdp_data {

// Every record back to the values no source gave.
void reset();

extern mdd_data::Job_MD MdJob;
extern mdd_data::Survey_MD MdSurvey;
extern mdd_data::Unit_MD MdUnit;
extern mdd_data::Grid_MD MdGrid;
extern mdd_data::Line_MD MdLine;
extern mdd_data::Stn_MD MdStn;
extern mdd_data::Vkr_MD MdVkr;
extern mdd_data::Gps_MD MdGps;
extern mdd_data::Orba_MD MdOrba;
extern mdd_data::Tx_MD MdTx;
extern mdd_data::Rx_MD MdRx;
extern mdd_data::Ch_MD MdChn;

}  // namespace mdp_data
