"""Prints what GDAL reads from a grid file, for the export tests.

Exit 3 when the GDAL module is missing (the test then skips); otherwise:
  size NX NY
  geotransform G0 G1 G2 G3 G4 G5
  nodata V            (or "nodata none")
  row K v1 v2 ...     (GDAL's rows, top row first)
"""
import sys

try:
    from osgeo import gdal
except ImportError:
    sys.exit(3)

gdal.UseExceptions()
ds = gdal.Open(sys.argv[1])
band = ds.GetRasterBand(1)
print("driver", ds.GetDriver().ShortName)
print("size", ds.RasterXSize, ds.RasterYSize)
print("geotransform", " ".join(repr(v) for v in ds.GetGeoTransform()))
nd = band.GetNoDataValue()
print("nodata", "none" if nd is None else repr(nd))
for k in range(ds.RasterYSize):
    row = band.ReadAsArray(0, k, ds.RasterXSize, 1)[0]
    print("row", k, " ".join(repr(float(v)) for v in row))
