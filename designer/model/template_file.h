// Template files (.PLV): the template table saved whole, in the XML data-packet form.
//
//   <?xml version="1.0" standalone="yes"?>
//   <DATAPACKET Version="2.0"><METADATA><FIELDS>
//   <FIELD attrname="version" fieldtype="i2"/> … one per column, in order …
//   </FIELDS><PARAMS/></METADATA><ROWDATA>
//   <ROW action="97" sizex="27559" sizey="14173"/> … one per record, in table order …
//   </ROWDATA></DATAPACKET>
//
// A null cell is an absent attribute; integers are decimal; blobs are base64; texts are held in
// Windows-1252 and the file is plain ASCII, every character above 127 written as a numeric
// reference to its Unicode code point. Reading is tolerant of other writers: any declared
// encoding (none: UTF-8, or Windows-1252 when the bytes are not UTF-8), names of the metadata
// without regard to case, columns in any order, rows of the original image or deleted rows of a
// change log skipped, a non-integer in an integer column kept as text (it reads as 0), texts cut
// to their width. A column defined twice (by name, without regard to case) is taken from its
// first definition and the later ones are ignored, so no row holds more cells than there are
// distinct columns; of an attribute repeated in a row the first counts, and attributes that
// name no column are ignored. Reading takes time linear in the size of the file. Writing replaces the file atomically: a failed or interrupted save leaves the
// old file as it was.
#pragma once

#include <QString>

#include "template_table.h"

namespace plenvo {

// Reads the file into `table` (columns and records, committed, table closed). On failure the
// table is left closed and empty and `error` holds the reason.
bool readTemplateFile(const QString& path, TemplateTable& table, QString* error);

// Same, from the file's bytes.
bool readTemplateBytes(const QByteArray& bytes, TemplateTable& table, QString* error);

// Writes columns and records of `table`; false with the platform's error text on failure.
bool writeTemplateFile(const QString& path, const TemplateTable& table, QString* error);

}  // namespace plenvo
