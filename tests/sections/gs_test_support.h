// Support of the tests of the Geosoft files: what GDAL reads from a grid
// file (through gdal_grid_dump.py: size, geotransform, no-data value and
// rows) and the numbers of a little-endian binary grid.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace section_test {

// The value of type T at byte off (the test machine is little-endian).
template <class T>
T le_at(const std::string& bytes, std::size_t off) {
    T v;
    std::memcpy(&v, bytes.data() + off, sizeof v);
    return v;
}

struct gdal_grid {
    std::string driver;
    int nx = 0, ny = 0;
    std::vector<double> gt;
    double nodata = 0;
    bool has_nodata = false;
    std::vector<std::vector<double>> rows;
};

inline int gdal_read(const std::string& file, gdal_grid& g) {
    const std::string py = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string cmd =
        py + " " + std::string(TEM_SOURCE_DIR) + "/tests/sections/gdal_grid_dump.py '" + file + "' > gdal_out.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in("gdal_out.txt");
    for (std::string l; std::getline(in, l);) {
        std::istringstream s(l);
        std::string key;
        s >> key;
        if (key == "driver") s >> g.driver;
        if (key == "size") s >> g.nx >> g.ny;
        if (key == "geotransform")
            for (double v; s >> v;) g.gt.push_back(v);
        if (key == "nodata") g.has_nodata = static_cast<bool>(s >> g.nodata);
        if (key == "row") {
            int k;
            s >> k;
            g.rows.emplace_back();
            for (double v; s >> v;) g.rows.back().push_back(v);
        }
    }
    return rc;
}

}  // namespace section_test
