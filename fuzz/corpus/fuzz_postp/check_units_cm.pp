POST_NAME = "Check"
FILE_EXTENSION = "nc"
UNITS = cm
begin FEED_MOVE
"G1 X[X] Y[Y]"
