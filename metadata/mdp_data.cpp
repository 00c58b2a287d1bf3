#include "metadata/mdp_data.h"

namespace mdp_data {

mdd_data::Job_MD MdJob;
mdd_data::Survey_MD MdSurvey;
mdd_data::Unit_MD MdUnit;
mdd_data::Grid_MD MdGrid;
mdd_data::Line_MD MdLine;
mdd_data::Stn_MD MdStn;
mdd_data::Vkr_MD MdVkr;
mdd_data::Gps_MD MdGps;
mdd_data::Orba_MD MdOrba;
mdd_data::Tx_MD MdTx;
mdd_data::Rx_MD MdRx;
mdd_data::Ch_MD MdChn;

void reset() {
    MdJob = {};
    MdSurvey = {};
    MdUnit = {};
    MdGrid = {};
    MdLine = {};
    MdStn = {};
    MdVkr = {};
    MdGps = {};
    MdOrba = {};
    MdTx = {};
    MdRx = {};
    MdChn = {};
}

}  // namespace mdp_data
