+ LinuxCNC (RS274/NGC), output in millimetres, with tool changes and tool length offsets.
+ Positions are modal; arcs use I and J measured from the arc start; N words count by 10
+ and start again at 10 after 99990.
+ Written for Kerfix from the G-code standard.

POST_NAME = "LinuxCNC (mm) (*.ngc)"
FILE_EXTENSION = "ngc"
UNITS = MM

LINE_NUMBER_START = 10
LINE_NUMBER_INCREMENT = 10
LINE_NUMBER_MAXIMUM = 99990

SUBSTITUTE = "[40][60][41][62]"

VAR LINE_NUMBER = [N|A|N|1.0]
VAR SPINDLE_SPEED = [S|A|S|1.0]
VAR FEED_RATE = [F|C| F|1.1]
VAR X_POSITION = [X|C| X|1.4]
VAR Y_POSITION = [Y|C| Y|1.4]
VAR Z_POSITION = [Z|C| Z|1.4]
VAR X_HOME_POSITION = [XH|A|X|1.4]
VAR Y_HOME_POSITION = [YH|A|Y|1.4]
VAR Z_HOME_POSITION = [ZH|A|Z|1.4]
VAR SAFE_Z_HEIGHT = [SAFEZ|A|Z|1.4]
VAR ARC_CENTRE_I_INC_POSITION = [I|A| I|1.4]
VAR ARC_CENTRE_J_INC_POSITION = [J|A| J|1.4]
VAR TOOL_NUMBER = [T|A||1.0]

begin HEADER
"%"
"[N] (Toolpath: [TOOLPATH_NAME])"
"[N] (Tool: [TOOLNAME])"
"[N] G17 G21 G40 G49 G54 G80 G90 G94"
"[N] G64 P0.01"
"[N] T[T] M6"
"[N] G43 H[T]"
"[N] G0 [SAFEZ]"
"[N] G0 [XH] [YH]"
"[N] [S] M3"

begin TOOLCHANGE
"[N] M5"
"[N] G0 [SAFEZ]"
"[N] (Tool: [TOOLNAME])"
"[N] T[T] M6"
"[N] G43 H[T]"
"[N] [S] M3"

begin NEW_SEGMENT
"[N] (Toolpath: [TOOLPATH_NAME])"

begin INITIAL_RAPID_MOVE
"[N] G0 [SAFEZ]"
"[N] G0[X][Y]"
"[N] G0[Z]"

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
