POST_NAME = "Check"
FILE_EXTENSION = "nc"
UNITS = MM
begin FEED_MOVE
"G1 X[X]"
"G1 Y[Y]"
begin FEED_MOVE
"G1 Z[Z]"
