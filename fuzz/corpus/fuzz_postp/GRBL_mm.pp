+ GRBL controllers (G-code over a serial line), output in millimetres.
+ GRBL takes no line numbers and no tool changes (no M6): a job with several tools must be
+ saved one tool per file. Arcs are written with I and J measured from the arc start.
+ Written for Kerfix from the G-code standard.

POST_NAME = "GRBL (mm) (*.gcode)"
FILE_EXTENSION = "gcode"
UNITS = MM
LINE_ENDING = "[10]"

SUBSTITUTE = "[40][60][41][62]"

VAR SPINDLE_SPEED = [S|A|S|1.0]
VAR FEED_RATE = [F|C| F|1.0]
VAR X_POSITION = [X|C| X|1.3]
VAR Y_POSITION = [Y|C| Y|1.3]
VAR Z_POSITION = [Z|C| Z|1.3]
VAR X_HOME_POSITION = [XH|A|X|1.3]
VAR Y_HOME_POSITION = [YH|A|Y|1.3]
VAR SAFE_Z_HEIGHT = [SAFEZ|A|Z|1.3]
VAR ARC_CENTRE_I_INC_POSITION = [I|A| I|1.3]
VAR ARC_CENTRE_J_INC_POSITION = [J|A| J|1.3]

begin HEADER
"(Toolpath: [TOOLPATH_NAME])"
"(Tool: [TOOLNAME])"
"G90 G94 G17"
"G21"
"G0 [SAFEZ]"
"G0 [XH] [YH]"
"M3 [S]"

begin RAPID_MOVE
"G0[X][Y][Z]"

begin FEED_MOVE
"G1[X][Y][Z][F]"

begin PLUNGE_MOVE
"G1[X][Y][Z][F]"

begin CW_ARC_MOVE
"G2[X][Y][Z][I][J][F]"

begin CCW_ARC_MOVE
"G3[X][Y][Z][I][J][F]"

begin FOOTER
"G0 [SAFEZ]"
"M5"
"G0 [XH] [YH]"
"M2"
