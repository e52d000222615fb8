+ Generic G-code post-processor (RS274 / ISO 6983 words), output in millimetres.
+ Absolute positions (G90), feed per minute (G94), XY plane arcs (G17) with I and J
+ measured from the arc start. Positions are modal: a word is written when its value changes.
+ Written for Kerfix from the G-code standard.

POST_NAME = "Generic G-code (mm) (*.nc)"
FILE_EXTENSION = "nc"
UNITS = MM

LINE_NUMBER_START = 10
LINE_NUMBER_INCREMENT = 10
LINE_NUMBER_MAXIMUM = 99990

+ Round brackets would end a comment early: they become angle brackets in texts.
SUBSTITUTE = "[40][60][41][62]"

VAR LINE_NUMBER = [N|A|N|1.0]
VAR SPINDLE_SPEED = [S|A|S|1.0]
VAR FEED_RATE = [F|C| F|1.1]
VAR X_POSITION = [X|C| X|1.3]
VAR Y_POSITION = [Y|C| Y|1.3]
VAR Z_POSITION = [Z|C| Z|1.3]
VAR X_HOME_POSITION = [XH|A|X|1.3]
VAR Y_HOME_POSITION = [YH|A|Y|1.3]
VAR Z_HOME_POSITION = [ZH|A|Z|1.3]
VAR SAFE_Z_HEIGHT = [SAFEZ|A|Z|1.3]
VAR ARC_CENTRE_I_INC_POSITION = [I|A| I|1.3]
VAR ARC_CENTRE_J_INC_POSITION = [J|A| J|1.3]
VAR TOOL_NUMBER = [T|A|T|1.0]

begin HEADER
"%"
"[N] (Toolpath: [TOOLPATH_NAME])"
"[N] (Notes: [TOOLPATH_NOTES])"
"[N] (Tool: [TOOLNAME])"
"[N] (Material X[XMIN]:[XMAX] Y[YMIN]:[YMAX] Z[ZMIN]:[ZMAX])"
"[N] (Written [DATE] [TIME])"
"[N] G17 G21 G90 G94 G40 G49 G80"
"[N] [T] M6"
"[N] G0 [SAFEZ]"
"[N] G0 [XH] [YH]"
"[N] [S] M3"

begin TOOLCHANGE
"[N] M5"
"[N] G0 [SAFEZ]"
"[N] (Tool: [TOOLNAME])"
"[N] [T] M6"
"[N] [S] M3"

begin NEW_SEGMENT
"[N] (Toolpath: [TOOLPATH_NAME])"

begin RAPID_MOVE
"[N] G0[X][Y][Z]"

begin FIRST_FEED_MOVE
"[N] G1[X][Y][Z][F]"

begin FEED_MOVE
"[N] G1[X][Y][Z][F]"

begin PLUNGE_MOVE
"[N] G1[X][Y][Z][F]"

begin CW_ARC_MOVE
"[N] G2[X][Y][Z][I][J][F]"

begin CCW_ARC_MOVE
"[N] G3[X][Y][Z][I][J][F]"

begin FOOTER
"[N] G0 [SAFEZ]"
"[N] M5"
"[N] G0 [XH] [YH]"
"[N] M30"
"%"
