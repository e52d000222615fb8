POST_NAME = "Check"
UNITS = MM
begin FEED_MOVE
"G1 X[X] Y[Y]"
