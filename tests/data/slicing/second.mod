"Station","East","North","Rl","ResInv"
500 2000 6000 100 100
500 2000 6000 50 10
