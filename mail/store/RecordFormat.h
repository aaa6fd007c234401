#pragma once
// The text form of a message record in a folder file: the metadata lines the
// store writes ("X-QVMessage:", ...), how fields are kept from running into
// each other, and how received header lines are kept from being taken for
// metadata.
//
// Fields of a metadata line end at "," (or ",&|" for the id, sender and
// subject). A character that would end a field early or break the line is
// written as %XX: "%2C" for ',', "%7C" for the '|' of ",&|", "%0D" and "%0A"
// for CR and LF, "%00" for a NUL, and "%25" for a '%' that would otherwise
// read as one of these. Fields without such characters are written as they
// are.
//
// A received header line that starts (after any '>') with "X-QV", in any
// letter case, or with the record marker gets one more leading '>'; reading
// removes it. Metadata is recognised only at the start of a line.

#include <string>
#include <string_view>

namespace recordformat {

inline constexpr std::string_view kMarker = "From ###@###";
inline constexpr std::string_view kMessageTag = "X-QVMessage: ";
inline constexpr std::string_view kDatabaseTag = "X-QVDatabase: ";
inline constexpr std::string_view kToTag = "X-QVTo: ";
inline constexpr std::string_view kCcTag = "X-QVCc: ";
inline constexpr std::string_view kAttachmTag = "X-QVAttachm: ";

enum class FieldEnd { Comma, CommaAmpBar, LineEnd };

// Appends the field, escaped for its terminator, and the terminator (",",
// ",&|" or nothing).
void AppendField(std::string& out, std::string_view field, FieldEnd end);
std::string Unescape(std::string_view text);

// Splits off the next field of a metadata line at its terminator, unescaped.
// FALSE (rest untouched) when the terminator is missing.
bool NextField(std::string_view& rest, FieldEnd end, std::string& field);

// Appends a raw header entry as lines ending in CR LF: an entry may hold its
// own line end (or, from a composer, several lines); empty lines are left out
// (they would end the header block) and look-alikes of store lines quoted.
void AppendHeaderEntry(std::string& out, std::string_view entry);
// A header line as read (line end removed), with one quoting '>' taken off.
std::string_view UnquoteHeaderLine(std::string_view line);

enum class LineKind { Header, Message, Database, To, Cc, Attachm };
// The kind of a line of a record's header block, and the text behind the tag.
LineKind ClassifyLine(std::string_view line, std::string_view& value);

inline bool IsMarkerLine(std::string_view line) { return line.substr(0, kMarker.size()) == kMarker; }

}  // namespace recordformat
