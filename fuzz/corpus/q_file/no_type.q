Survey without a type
IIX
 2   100.0  0.1000     25.0000
