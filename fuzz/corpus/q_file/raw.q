Test Q file header
Line L100 DBZ/DT MAGNITUDE data
$ Tx.Freq = 32
IIX STN TIME VALUE
 2     100   0.100      1500.0
 2     100   0.200       400.0
 1     100   0.400       100.0
 3     100   0.800        50.0

 2     200   0.100      1200.0
 2     200     0.2     2.3E+03
 2     300     1.5         x12
 9999.00
Second block, not dB/dt
IIX
 2     500     0.1         7.0
 9999.00
