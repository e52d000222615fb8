#pragma once
// The tool of a command line as TYPE:key=value,... (the keys in the job's units):
//
//   TYPE  endmill, radiusedendmill, ballnose, vbit, engraving, radiusedengraving, formtool, drill, diamonddrag
//   keys  diameter (needed), angle (included, degrees), flat (flat diameter), stepdown, stepover, clearstepover,
//         feed, plunge, rateunits (0-5), spindle, number, name
//
// The shape takes: vbit, engraving, radiusedengraving and diamonddrag an angle (needed) below 180; drill its point
// angle (0 when not given); radiusedendmill a corner radius of (diameter - flat) / 2 (flat needed, below the
// diameter); engraving its flat (0 when not given); radiusedengraving a ball tip of the flat as diameter (needed);
// diamonddrag a line width of the flat (0.1 mm or 0.004 in when not given); formtool is made without a profile.
// Defaults: stepdown 1 mm (0.04 in), stepover and clear stepover 40% of the diameter, feed 1000, plunge 300, rate
// units 1, spindle 18000, number 1, name TYPE.

#include <QString>

#include <memory>

class mcTool;

// The tool, or null with `error` set.
std::unique_ptr<mcTool> kfxParseToolKeySpec(const QString& spec, bool inMM, QString& error);
