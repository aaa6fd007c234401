#include "mail/store/MimeText.h"

#include "mail/store/MimeHeaders.h"
#include "platform/core/Charset.h"

namespace {

// Deeper nesting of multiparts and messages is read as one text.
constexpr int kMaxNesting = 32;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The value of a field of a header block, unfolded; name is lower case and
// ends with its colon.
std::string FieldOf(std::string_view head, std::string_view name) {
  std::string value;
  bool bIn = false;
  for (size_t pos = 0; pos < head.size();) {
    size_t end = head.find('\n', pos);
    if (end == std::string_view::npos) end = head.size();
    std::string_view line = head.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    if (bIn && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      value += line;
      continue;
    }
    if (bIn) break;
    if (line.size() >= name.size() && Lower(line.substr(0, name.size())) == name) {
      bIn = true;
      value = line.substr(name.size());
    }
  }
  return value;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string EntityAsText(std::string_view entity, int depth);

// The body of a multipart entity: each part read in its own charset, the
// delimiter lines, preamble and epilogue as text of no charset.
std::string MultipartAsText(std::string_view body, const std::string& boundary, int depth) {
  const std::string delimiter = "--" + boundary;
  std::string out;
  size_t partAt = std::string_view::npos;  // where the part being read starts
  size_t textAt = 0;                       // where text not yet read starts
  for (size_t pos = 0; pos < body.size();) {
    size_t end = body.find('\n', pos);
    end = end == std::string_view::npos ? body.size() : end + 1;
    std::string_view line = body.substr(pos, end - pos);
    if (line.substr(0, delimiter.size()) == delimiter) {
      // The line break before a delimiter belongs to it.
      size_t cut = pos;
      if (cut > textAt && body[cut - 1] == '\n') --cut;
      if (cut > textAt && body[cut - 1] == '\r') --cut;
      const std::string_view before = body.substr(textAt, cut - textAt);
      out += partAt == std::string_view::npos ? AfxTextToUtf8(before) : EntityAsText(before, depth);
      out += AfxTextToUtf8(body.substr(cut, end - cut));
      textAt = end;
      const bool bClose = line.substr(delimiter.size(), 2) == "--";
      partAt = bClose ? std::string_view::npos : end;
      if (bClose) {
        out += AfxTextToUtf8(body.substr(end));
        return out;
      }
    }
    pos = end;
  }
  const std::string_view rest = body.substr(textAt);
  out += partAt == std::string_view::npos ? AfxTextToUtf8(rest) : EntityAsText(rest, depth);
  return out;
}

std::string EntityAsText(std::string_view entity, int depth) {
  size_t split = std::string_view::npos;
  size_t bodyAt = 0;
  for (size_t pos = 0; pos < entity.size();) {
    if (entity.substr(pos, 2) == "\r\n") {
      split = pos;
      bodyAt = pos + 2;
      break;
    }
    if (entity[pos] == '\n') {
      split = pos;
      bodyAt = pos + 1;
      break;
    }
    const size_t end = entity.find('\n', pos);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  // No empty line: nothing is a header, and the whole is one text.
  if (split == std::string_view::npos) return AfxTextToUtf8(entity);
  const std::string_view head = entity.substr(0, split);
  std::string out = AfxTextToUtf8(head);
  out.append(entity.substr(split, bodyAt - split));
  const std::string_view body = entity.substr(bodyAt);
  const std::string type = FieldOf(head, "content-type:");
  const std::string lower = Lower(Trimmed(type));
  if (depth < kMaxNesting && lower.compare(0, 10, "multipart/") == 0) {
    const std::string boundary = MimeParameter(type, "boundary");
    if (!boundary.empty()) return out + MultipartAsText(body, boundary, depth + 1);
  }
  // RFC 2045 §6.1: the identity encodings leave the body as it is.
  const std::string encoding = Lower(Trimmed(FieldOf(head, "content-transfer-encoding:")));
  const bool bEncoded = !encoding.empty() && encoding != "7bit" && encoding != "8bit" && encoding != "binary";
  if (depth < kMaxNesting && !bEncoded && lower.compare(0, 8, "message/") == 0)
    return out + EntityAsText(body, depth + 1);
  std::string charset = AfxCharsetParameter(type);
  if (bEncoded && !AfxCharsetReadsAscii(charset)) charset.clear();
  return out + MimeBodyAsText(body, charset);
}

}  // namespace

std::string MimeBodyAsText(std::string_view body, std::string_view charset, std::vector<long>* pGrown) {
  if (body.ends_with("\r\n") && !AfxCharsetReadsAscii(charset))
    return AfxTextToUtf8(body.substr(0, body.size() - 2), charset, pGrown) + "\r\n";
  return AfxTextToUtf8(body, charset, pGrown);
}

std::string MimeEntityAsText(std::string_view entity) { return EntityAsText(entity, 0); }
