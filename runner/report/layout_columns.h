// The columns of a layout table, and what each holds for each record type.
//
// Report layouts (.frx with memo .frt) and label layouts (.lbx with memo .lbt) share one
// structure: a table of version 0x30 with a memo file of 64-byte blocks, code page 1252, one
// record per page set-up, band, object, variable, font resource and data-environment entry.
// Designer-saved files have these 75 columns (header length 2696, record length 229); ORDER and
// TAG2 carry the binary flag (0x04) in newer files. Blank numbers read as 0, blank logicals
// as .F.; numbers are parsed by value (an N(9,3) holding 100000 loses a decimal).
//
// | column      | type   | holds                                                          |
// |-------------|--------|----------------------------------------------------------------|
// | PLATFORM    | C(8)   | "WINDOWS"; records of other platforms are kept, not run        |
// | UNIQUEID    | C(10)  | record id                                                      |
// | TIMESTAMP   | N(10)  | packed date/time of the last change                            |
// | OBJTYPE     | N(2)   | record type: 1 header, 5 label, 6 line, 7 box, 8 field, 9 band,|
// |             |        | 17 picture, 18 variable; 0, 10, 23, 25, 26 kept only           |
// | OBJCODE     | N(3)   | band type (9); 53 (header); 4 (box)                            |
// | NAME        | M      | variable name; picture source expression                       |
// | EXPR        | M      | header: printer settings; label: quoted caption; field:        |
// |             |        | expression; group header: group expression; variable: value    |
// | VPOS..WIDTH | N(9,3) | position and size in FRU; header: columns, left margin, column |
// |             |        | spacing, column width; band: HEIGHT, WIDTH = new page when less|
// | PICTURE     | M      | field format, quoted; picture file; header: printer overrides  |
// | ORDER, TAG2 | M bin  | TAG2: header device mode, band On Exit                         |
// | UNIQUE      | L      | variable: release after the report                             |
// | COMMENT     | M      | developer comment                                              |
// | FILLCHAR    | C(1)   | field data type C, N, D                                        |
// | TAG         | M      | header: device names; band: On Entry; variable: initial value  |
// | PEN*, FILL* | N(5)   | colours 0-255, -1 default; PENSIZE points; PENPAT, FILLPAT     |
// | FONTFACE    | M      | font name; FONTSTYLE N(3) bits; FONTSIZE N(3) points           |
// | MODE        | N(3)   | 0 opaque, 1 transparent                                        |
// | FLOAT..     | L      | FLOAT, STRETCH, STRETCHTOP, TOP, BOTTOM: position and stretch; |
// |  ..BOTTOM   |        | header: TOP = whole page, BOTTOM = columns left to right       |
// | NOREPEAT    | L      | object: remove line if blank; group header: repeat on each page|
// | PAGEBREAK.. | L      | PAGEBREAK, COLBREAK, RESETPAGE of groups, title and summary    |
// | GENERAL     | N(3)   | picture scaling: 0 clip, 1 keep shape, 2 stretch               |
// | EJECTBEFOR/ | L      | summary with page header / page footer                         |
// |  EJECTAFTER |        |                                                                |
// | PLAIN       | L      | band of constant height                                        |
// | OFFSET      | N(3)   | field alignment 0/1/2; box curvature; picture source; line dir |
// | TOTALTYPE   | N(2)   | 0 none, 1 count, 2 sum, 3 average, 4 lowest, 5 highest, 6 std. |
// |             |        | deviation, 7 variance                                          |
// | RESETTOTAL  | N(2)   | 1 report, 2 page, 3 column, 5 + n group n                      |
// | RESOID      | N(3)   | font character set                                             |
// | SUP*        |        | Print When: SUPALWAYS, SUPOVFLOW, SUPRPCOL, SUPGROUP,          |
// |             |        | SUPVALCHNG, SUPEXPR (the condition)                            |
//
// Sources: the platform's published table of its table-file structures (the report file
// table and its printed listing), its reporting application's open sources (record-type,
// band and calculation constants, band and object cursors, page layout panel), a published
// report-object library's save routine, a developer forum thread on band assignment, and
// layouts saved by the platform's designer (sample, wizard and barcode-library reports). The
// team's notes on them, with addresses, are design/report-layouts.md, sources S1 to S10.
#pragma once

#include <string_view>
#include <vector>

#include "xbase/table/table.h"

namespace portiva::report {

// The 75 columns in their order, as the designer writes them.
const std::vector<xbase::FieldSpec>& standardColumns();

// Columns a table must have to be read as a layout.
inline constexpr std::string_view kRequiredColumns[] = {"PLATFORM", "OBJTYPE", "OBJCODE", "EXPR",
                                                        "VPOS",     "HPOS",    "HEIGHT",  "WIDTH"};

}  // namespace portiva::report
