"""Prints what segyio reads from a SEG-Y file: the text header as segyio
gives it and as the raw bytes decode with cp037, the binary header's sample
count, interval, format and revision, then one line per trace with its
header fields and samples, one line per trace with its geometry fields, and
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
    for i in range(f.tracecount):
        h = f.header[i]
        TF = segyio.TraceField
        vals = " ".join("%.4f" % v for v in f.trace[i])
        print("TRACE %d %d %d %d %d %d %d %d %d|%s" % (
            h[TF.TRACE_SEQUENCE_LINE], h[TF.TRACE_SEQUENCE_FILE], h[TF.EnergySourcePoint],
            h[TF.SourceX], h[TF.SourceY], h[TF.GroupX], h[TF.GroupY],
            h[TF.ReceiverGroupElevation], h[TF.TRACE_SAMPLE_COUNT], vals))
        print("GEOM %d %d %d %d %d %d %d" % (
            h[TF.CDP], h[TF.CDP_TRACE], h[TF.INLINE_3D], h[TF.CROSSLINE_3D],
            h[TF.CDP_X], h[TF.CDP_Y], h[TF.ShotPoint]))
try:
    with segyio.open(path) as f:
        print("DEFAULT_OPEN ok ilines=%s xlines=%d" % (",".join(str(i) for i in f.ilines), len(f.xlines)))
except Exception as e:  # what segyio says when it finds no geometry
    print("DEFAULT_OPEN failed: %s" % e)
