#pragma once
// The nesting library's call table: plain C calls in the order a client makes them (open with callbacks, part
// list, parameters, sheets, nest, close), over the engine of nxEngine.h. Calls answer non-zero on success.
//
// A run: NOpenNestLib, NStartSettingCallBacks, the five NSet...CB calls, NEndSettingCallBacks;
// NStartNewPartList, NAddPartInfo per part type, NEndNewPartList; NStartSetParams, NSetResolution,
// NSetPartDistType, NSetCutterDiameter, NSetClearance, NSetFitPartInPart, NEndSetParam; NStartNestOrder,
// NAddSheetInfo per sheet, NNestOrder; NCloseNestLib.
//
// Inside NNestOrder the library calls back synchronously on the caller's thread:
// - the part geometry callback for each part type (by its handle) and the sheet geometry callback for each
//   outline sheet (by its name); the client answers with NDwgGeomStart, NDwgProfsStart, per closed outline
//   NDwgClosedProfStart, NDwgAddLine per edge, NDwgClosedProfEnd, then NDwgProfsEnd, NDwgGeomEnd. A part
//   callback that answers 0 ends the run; a sheet without an outline is not used;
// - the progress callback: kind 0 when the nesting starts ("0"), kind 1 after each copy of the first layout
//   (the text: copies placed so far), kind 3 when the search is over; an answer of 0 to kind 1 cancels the
//   run (no result);
// - the message callback: kind 1 for a part type of which a copy fits no sheet (left out, the run goes on),
//   kind 3 for a failed run (bad input, or a layout that failed the overlap check: never answered);
// - the sheet result callback once per distinct sheet layout, with the number of consecutive sheets that
//   repeat it; inside it NInqNestedParameters, NInqNestedSheet, NInqNestedPartType and NInqNestedInstance
//   describe that layout (an answer of 0 ends the run as failed);
// - the order result callback once at the end.
//
// Spacing: NSetCutterDiameter takes the tool's radius r (half its diameter); parts keep at least 2r plus the
// clearance apart and at least the sheet's border gap inside the sheet's edge. The resolution (above 0) sets
// the engine's grid (1/16 of it); outlines grow outward by half of it at most.
//
// Placements are in the sheet's frame: a rectangle sheet's lower-left corner is (0, 0); an outline sheet
// keeps its outline's own coordinates. A copy is the part as sent, mirrored (x -> -x) when its mirror flag is
// set, rotated by its angle (degrees anticlockwise) about the origin, then moved by (x, y).

#include <string>
#include <variant>
#include <vector>

extern "C" {

typedef int (*NMessageCallback)(int code, int kind, int flags, const char* text);
typedef int (*NProgressCallback)(int kind, const char* text);
typedef int (*NGeometryCallback)(const char* handle);
typedef int (*NSheetResultCallback)(int count);
typedef int (*NOrderResultCallback)(void);

// Name buffers given to the inquiry calls hold at least this many bytes (the name is cut to fit).
enum
{
    NNameBufferSize = 256
};

int NOpenNestLib(const char* tempFolder, int version, NMessageCallback message);
int NStartSettingCallBacks(void);
int NSetProgressFunctionCB(NProgressCallback callback);
int NSetNewPartGeomHandleCB(NGeometryCallback callback);
int NSetNewSheetGeomHandleCB(NGeometryCallback callback);
int NSetNestedSheetResultCB(NSheetResultCallback callback);
int NSetNestedOrderResultCB(NOrderResultCallback callback);
int NEndSettingCallBacks(void);

int NStartNewPartList(void);
// handle, quantity, quantity again, a flag (0), the part's width and height, the rotation step in degrees
// (360: no rotation), 'N', 1, 2, 0, mirror allowed (0 or 1).
int NAddPartInfo(const char* handle, int quantity, int quantity2, int flag, double width, double height,
                 double rotationStep, int kind, int one, int two, int zero, int mirror);
int NEndNewPartList(void);

int NStartSetParams(void);
int NSetResolution(double resolution);
int NSetPartDistType(int type); // 0: spacing between outlines (the only type)
int NSetCutterDiameter(double radius);
int NSetClearance(double clearance);
int NSetFitPartInPart(int partInPart, int partInPartOfCopies);
int NEndSetParam(void);

int NStartNestOrder(void);
// name, copies of the sheet available, 1, 1 for a rectangle or 0 for an outline, width, height, 0, four
// zeros, the corner to start from (1 lower left, 2 lower right, 3 upper right, 4 upper left), the direction
// ('X' or 'Y'), 'N', 1, the border gap, 0, 0.
int NAddSheetInfo(const char* name, int count, int one, int rectangle, double width, double height, int zero, double z1,
                  double z2, double z3, double z4, int corner, int direction, int kind, int one2, double borderGap,
                  int zero2, int zero3);
int NNestOrder(void);

int NDwgGeomStart(void);
int NDwgProfsStart(int flag);
int NDwgClosedProfStart(int flag);
int NDwgAddLine(double x1, double y1, double x2, double y2);
int NDwgClosedProfEnd(void);
int NDwgProfsEnd(void);
int NDwgGeomEnd(void);

// Inside the sheet result callback: the run's sheets used, copies placed, copies asked for, the used length
// of the layout's sheet and its density (parts' area / (used length x sheet width across)).
int NInqNestedParameters(int* sheetsUsed, int* placed, int* wanted, double* usedLength, double* density);
// The sheet of the layout: its name, width, height, used length, parts' area, density, index of its first
// sheet (from 1), the number of sheets repeating it, the number of part types on it, of copies on it, and
// the corner it was nested from.
int NInqNestedSheet(char* name, double* width, double* height, double* usedLength, double* partsArea, double* density,
                    int* firstSheet, int* repeats, int* partTypes, int* copies, int* corner);
// Part type `type` (from 1) of the layout: its handle and its number of copies on the sheet.
int NInqNestedPartType(int type, char* name, int* count);
// Copy `instance` (from 1) of part type `type`: its box's lower-left corner, x, y, its box's upper-right
// corner, angle (degrees), mirror flag (0 or 1) and the index of its orientation.
int NInqNestedInstance(int type, int instance, double* boxX0, double* boxY0, double* x, double* y, double* boxX1,
                       double* boxY1, double* angle, int* mirror, int* orientation);

int NCloseNestLib(void);
}

// Outside the call table, for developer tools and tests:
// the search time of the next runs (seconds, default 10) and the time without a better layout that ends it
// (default 2).
void nxSetSearchTime(double seconds, double quietSeconds);
// A record of every call of the table with its arguments, while set (null: none).
using nxTraceValue = std::variant<long long, double, std::string>;
using nxTraceHook = void (*)(void* user, const char* call, const std::vector<nxTraceValue>& arguments);
void nxSetCallTrace(nxTraceHook hook, void* user);
