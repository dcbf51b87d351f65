/*
 * Builds the column list of a layout table on the first call and hands out the same constant
 * vector afterwards. Each entry goes through one helper that fills in the field description, and
 * neighbouring columns of equal type and width are appended by loops over their names. The order
 * of the calls is the order of the fields in a table created from the list, so entries must not be
 * regrouped by type.
 */
#include "runner/report/layout_columns.h"

namespace portiva::report {

namespace {

xbase::FieldSpec column(const char* name, char type, int length = 0, int decimals = 0,
                        bool binary = false) {
    xbase::FieldSpec f;
    f.name = name;
    f.type = type;
    // The type fixes the width of memos (4) and logicals (1), whatever length was passed, so
    // column("NAME", 'M') with its default length 0 still gives 4. Other types take the length as
    // given, so it has to be passed for them.
    f.length = type == 'M' ? 4 : (type == 'L' ? 1 : length);
    f.decimals = decimals;
    f.binary = binary;
    return f;
}

std::vector<xbase::FieldSpec> makeColumns() {
    // ORDER and TAG2 pass 4 and 0 just to reach the binary argument; the 4 is what column() sets
    // for a memo anyway.
    std::vector<xbase::FieldSpec> c = {column("PLATFORM", 'C', 8),
                                       column("UNIQUEID", 'C', 10),
                                       column("TIMESTAMP", 'N', 10),
                                       column("OBJTYPE", 'N', 2),
                                       column("OBJCODE", 'N', 3),
                                       column("NAME", 'M'),
                                       column("EXPR", 'M'),
                                       column("VPOS", 'N', 9, 3),
                                       column("HPOS", 'N', 9, 3),
                                       column("HEIGHT", 'N', 9, 3),
                                       column("WIDTH", 'N', 9, 3),
                                       column("STYLE", 'M'),
                                       column("PICTURE", 'M'),
                                       column("ORDER", 'M', 4, 0, true),
                                       column("UNIQUE", 'L'),
                                       column("COMMENT", 'M'),
                                       column("ENVIRON", 'L'),
                                       column("BOXCHAR", 'C', 1),
                                       column("FILLCHAR", 'C', 1),
                                       column("TAG", 'M'),
                                       column("TAG2", 'M', 4, 0, true)};
    for (const char* n : {"PENRED", "PENGREEN", "PENBLUE", "FILLRED", "FILLGREEN", "FILLBLUE",
                          "PENSIZE", "PENPAT", "FILLPAT"})
        c.push_back(column(n, 'N', 5));
    c.push_back(column("FONTFACE", 'M'));
    for (const char* n : {"FONTSTYLE", "FONTSIZE", "MODE"})
        c.push_back(column(n, 'N', 3));
    c.push_back(column("RULER", 'N', 1));
    c.push_back(column("RULERLINES", 'N', 1));
    c.push_back(column("GRID", 'L'));
    c.push_back(column("GRIDV", 'N', 2));
    c.push_back(column("GRIDH", 'N', 2));
    for (const char* n : {"FLOAT", "STRETCH", "STRETCHTOP", "TOP", "BOTTOM"})
        c.push_back(column(n, 'L'));
    c.push_back(column("SUPTYPE", 'N', 1));
    c.push_back(column("SUPREST", 'N', 1));
    c.push_back(column("NOREPEAT", 'L'));
    c.push_back(column("RESETRPT", 'N', 2));
    for (const char* n : {"PAGEBREAK", "COLBREAK", "RESETPAGE"})
        c.push_back(column(n, 'L'));
    c.push_back(column("GENERAL", 'N', 3));
    c.push_back(column("SPACING", 'N', 3));
    for (const char* n : {"DOUBLE", "SWAPHEADER", "SWAPFOOTER", "EJECTBEFOR", "EJECTAFTER", "PLAIN",
                          "SUMMARY", "ADDALIAS"})
        c.push_back(column(n, 'L'));
    for (const char* n : {"OFFSET", "TOPMARGIN", "BOTMARGIN"})
        c.push_back(column(n, 'N', 3));
    c.push_back(column("TOTALTYPE", 'N', 2));
    c.push_back(column("RESETTOTAL", 'N', 2));
    c.push_back(column("RESOID", 'N', 3));
    for (const char* n : {"CURPOS", "SUPALWAYS", "SUPOVFLOW"})
        c.push_back(column(n, 'L'));
    c.push_back(column("SUPRPCOL", 'N', 1));
    c.push_back(column("SUPGROUP", 'N', 2));
    c.push_back(column("SUPVALCHNG", 'L'));
    c.push_back(column("SUPEXPR", 'M'));
    c.push_back(column("USER", 'M'));
    // The list now has 75 entries whose widths add up to 228; with the deletion mark in front of
    // each record that makes the record length of 229. Adding, dropping or resizing a column
    // changes that sum.
    return c;
}

}  // namespace

const std::vector<xbase::FieldSpec>& standardColumns() {
    // A local static is initialised once, even when threads make the first call together, and
    // lives until the program ends, so the returned reference stays valid. Callers that want extra
    // columns work on a copy.
    static const std::vector<xbase::FieldSpec> columns = makeColumns();
    return columns;
}

}  // namespace portiva::report
