#pragma once
// The converter of PostScript, EPS, AI and PDF files into the text description that the program's PostScript
// import reads (one element per line: "<Page", "<ExtraJobInfo PageSize=", "<Fill>"/"<Stroke>" with their
// "<Path" lines). It takes a command of the form
//
//     LIBRARY<-v><-2><-t><-P><-w><2000><-h><2000><-o><OUTPUT><INPUT>
//
// and runs two programs, each from an argument vector (no shell) with a time limit after which it is killed:
//   1. gs -dSAFER -dBATCH -dNOPAUSE -q -dEPSCrop -sDEVICE=ps2write -sOutputFile=TMP1 INPUT: ghostscript reads every
//      kind of input (PostScript, EPS, DOS EPS, AI, PDF) under -dSAFER and writes plain PostScript of its own (an
//      EPS on a page of its bounding box, so that nothing outside the default page is dropped);
//   2. pstoedit -f ps -dt TMP1 TMP2: only ever on ghostscript's own output, because pstoedit runs ghostscript
//      without -dSAFER; text becomes outlines;
// then TMP2's flat PostScript becomes the description in OUTPUT (psWriteDescription).

#include <QString>

namespace psConverter {

enum Result
{
    kConverted = 0,
    kBadCommand = 1,          // the command text does not hold an output and an input
    kInterpreterFailed = 2,   // ghostscript did not start, failed or ran out of time
    kFlattenerFailed = 3,     // pstoedit did not start, failed or ran out of time
    kDescriptionFailed = 4,   // the description could not be written
    kNoTemporaryFile = 5,
};

constexpr int kDefaultTimeLimitSeconds = 60;

// The limit of each program's run, in seconds (at least 1); process-wide.
void SetTimeLimit(int seconds);
int TimeLimit();

// The command's parts: the library's path, the options and the two files; false when there is no "-o" followed by
// the output and the input.
bool ParseCommand(const char* command, int length, QString& output, QString& input);

} // namespace psConverter

// Runs the command; 0 when OUTPUT holds the description. A note on what happened (the failing program and the end
// of its output) goes into `messages` (a NUL-terminated text of at most size - 1 bytes) when it is given.
int psRunConverter(const char* command, int length, char* messages, int size);
