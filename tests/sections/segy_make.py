"""Writes a SEG-Y file with segyio, as another program would, for the
trace-position import: five traces of 3000 samples whose coordinates use
scalars -100 and +10, the last trace cut short by the end of the file.
Exit status 3 when segyio is not installed."""
import os
import sys

try:
    import numpy as np
    import segyio
except ImportError:
    sys.exit(3)

path = sys.argv[1]
TF = segyio.TraceField
# (coordinate scalar, source X, group X, source Y, group Y,
#  elevation scalar, receiver elevation, source surface elevation)
traces = [
    (-100, 1111000, 1111000, 500300, 500300, 10, 5, 5),
    (10, 1112, 1112, 500, 500, 10, 4, 6),
    (-100, 1109000, 1111000, 499600, 499600, 1, 50, 50),
    (1, 11140, 11140, 5000, 5000, -10, 500, 500),
    (1, 11150, 11150, 5000, 5000, 1, 50, 50),
]
spec = segyio.spec()
spec.format = 5
spec.samples = list(range(3000))
spec.tracecount = len(traces)
with segyio.create(path, spec) as f:
    for i, (cs, sx, gx, sy, gy, es, re, se) in enumerate(traces):
        f.header[i] = {TF.SourceGroupScalar: cs, TF.SourceX: sx, TF.GroupX: gx, TF.SourceY: sy,
                       TF.GroupY: gy, TF.ElevationScalar: es, TF.ReceiverGroupElevation: re,
                       TF.SourceSurfaceElevation: se, TF.TRACE_SAMPLE_COUNT: 3000,
                       TF.TRACE_SEQUENCE_FILE: i + 1}
        f.trace[i] = np.full(3000, float(i), dtype=np.float32)
    f.bin.update(hns=3000, format=5, hdt=1000)
size = os.path.getsize(path)
with open(path, "r+b") as f:
    f.truncate(size - 100)
