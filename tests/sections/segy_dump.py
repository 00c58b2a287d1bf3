"""Prints what segyio reads from a SEG-Y file: the text header as segyio
gives it and as the raw bytes decode with cp037, the binary header's sample
count, interval, format and revision, then one line per trace with its
header fields and samples, one line per trace with its geometry fields
(coordinates and elevations with the trace's scalars applied, as SEG-Y
readers apply them: a negative scalar divides, a positive one multiplies), and
whether segyio opens the file with its defaults (which infer a geometry
from the inline and crossline fields). Exit status 3 when segyio is not
installed."""
import sys

try:
    import segyio
except ImportError:
    sys.exit(3)

path = sys.argv[1]
with open(path, "rb") as raw:
    text = raw.read(3200).decode("cp037")
for i in range(40):
    print("TEXT|" + text[80 * i:80 * (i + 1)])
with segyio.open(path, ignore_geometry=True) as f:
    t = f.text[0]
    if isinstance(t, (bytes, bytearray)):
        t = bytes(t).decode("latin-1")
    for i in range(40):
        print("SEGYIO_TEXT|" + t[80 * i:80 * (i + 1)])
    b = f.bin
    print("BIN samples=%d interval=%d format=%d rev=%d units=%d job=%d line=%d" % (
        b[segyio.BinField.Samples], b[segyio.BinField.Interval], b[segyio.BinField.Format],
        b[segyio.BinField.SEGYRevision], b[segyio.BinField.MeasurementSystem],
        b[segyio.BinField.JobID], b[segyio.BinField.LineNumber]))
    print("TRACES %d" % f.tracecount)

    def scaled(value, scalar):
        v = value / -scalar if scalar < 0 else value * scalar if scalar > 0 else value
        return ("%.4f" % v).rstrip("0").rstrip(".")
    for i in range(f.tracecount):
        h = f.header[i]
        TF = segyio.TraceField
        vals = " ".join("%.4f" % v for v in f.trace[i])
        xy = h[TF.SourceGroupScalar]
        z = h[TF.ElevationScalar]
        print("TRACE %d %d %d %s %s %s %s %s %d|%s" % (
            h[TF.TRACE_SEQUENCE_LINE], h[TF.TRACE_SEQUENCE_FILE], h[TF.EnergySourcePoint],
            scaled(h[TF.SourceX], xy), scaled(h[TF.SourceY], xy), scaled(h[TF.GroupX], xy), scaled(h[TF.GroupY], xy),
            scaled(h[TF.ReceiverGroupElevation], z), h[TF.TRACE_SAMPLE_COUNT], vals))
        print("GEOM %d %d %d %d %s %s %d" % (
            h[TF.CDP], h[TF.CDP_TRACE], h[TF.INLINE_3D], h[TF.CROSSLINE_3D],
            scaled(h[TF.CDP_X], xy), scaled(h[TF.CDP_Y], xy), h[TF.ShotPoint]))
try:
    with segyio.open(path) as f:
        print("DEFAULT_OPEN ok ilines=%s xlines=%d" % (",".join(str(i) for i in f.ilines), len(f.xlines)))
except Exception as e:  # what segyio says when it finds no geometry
    print("DEFAULT_OPEN failed: %s" % e)
