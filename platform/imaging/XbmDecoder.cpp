// X bitmaps: C source with "#define name_width", "#define name_height" and an
// array of bytes (or of 16-bit values, the X10 form), eight pixels a byte,
// lowest bit first. Set bits are black (entry 1), clear bits white (entry 0).

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/imaging/Decoders.h"
#include "platform/imaging/ImageDecoder.h"

namespace imaging {
namespace {

// The header (defines and declaration) must end within this many bytes.
constexpr size_t kMaxHeader = 4096;

class CXbmDecoder : public CImageDecoder {
 protected:
  Status Decode(bool final) override;

 private:
  Status ParseHeader(bool final);
  void PutValue(uint32_t v);

  bool m_inData = false;
  bool m_x10 = false;
  int m_valueInRow = 0;
  int m_y = 0;
};

// Finds "#define <name>_<suffix> <number>" in the header text.
int DefinedValue(std::string_view text, std::string_view suffix) {
  size_t pos = 0;
  while ((pos = text.find("#define", pos)) != std::string_view::npos) {
    pos += 7;
    size_t p = pos;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    const size_t nameStart = p;
    while (p < text.size() && !std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    const std::string_view name = text.substr(nameStart, p - nameStart);
    if (name.size() < suffix.size() || name.substr(name.size() - suffix.size()) != suffix) continue;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    long value = 0;
    bool digits = false;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])) && value < 1000000) {
      value = value * 10 + (text[p++] - '0');
      digits = true;
    }
    // A number at the very end may still be growing.
    if (digits && p < text.size()) return int(value);
  }
  return -1;
}

CImageDecoder::Status CXbmDecoder::ParseHeader(bool) {
  const std::string_view text(reinterpret_cast<const char*>(m_input.data()), m_input.size());
  const size_t brace = text.find('{');
  const std::string_view header = text.substr(0, brace);
  const int width = DefinedValue(header, "width");
  const int height = DefinedValue(header, "height");
  if (m_sizeOnly && width > 0 && height > 0) {
    m_width = width;
    m_height = height;
    return Status::Done;
  }
  if (brace == std::string_view::npos) return m_input.size() > kMaxHeader ? Status::Broken : Status::NeedMore;
  if (brace > kMaxHeader || width <= 0 || height <= 0) return Status::Broken;
  m_x10 = header.find("short") != std::string_view::npos;
  if (!AllocateDib(width, height, 8)) return Status::Broken;
  ColorTable()[0] = RGBQUAD{255, 255, 255, 0};
  m_inputPos = brace + 1;
  m_inData = true;
  return Status::NeedMore;
}

void CXbmDecoder::PutValue(uint32_t v) {
  // Each row is padded to whole values.
  const int bits = m_x10 ? 16 : 8;
  const int valuesPerRow = (m_width + bits - 1) / bits;
  BYTE* row = RowFromTop(m_y);
  const int x0 = m_valueInRow * bits;
  for (int i = 0; i < bits && x0 + i < m_width; ++i) row[x0 + i] = (v >> i) & 1;
  if (++m_valueInRow == valuesPerRow) {
    m_valueInRow = 0;
    m_currentRow = ++m_y;
  }
}

CImageDecoder::Status CXbmDecoder::Decode(bool final) {
  if (!m_inData) {
    const Status s = ParseHeader(final);
    if (!m_inData) return s;
  }
  for (;;) {
    while (Available() && (std::isspace(*InputAt()) || *InputAt() == ',')) ++m_inputPos;
    if (!Available()) return final && m_y >= m_height ? Status::Done : Status::NeedMore;
    if (*InputAt() == '}') return Status::Done;  // rows that never came stay white
    // A number is complete only when something follows it.
    size_t len = 0;
    while (len < Available() && std::isalnum(InputAt()[len])) ++len;
    if (len == Available() && !final) return Status::NeedMore;
    if (len == 0 || len > 10) return Status::Broken;
    const std::string token(reinterpret_cast<const char*>(InputAt()), len);
    char* end = nullptr;
    const unsigned long v = std::strtoul(token.c_str(), &end, 0);
    if (*end != '\0') return Status::Broken;
    m_inputPos += len;
    PutValue(uint32_t(v));
    if (m_y >= m_height) return Status::Done;
  }
}

}  // namespace

std::unique_ptr<CImageDecoder> MakeXbmDecoder() { return std::make_unique<CXbmDecoder>(); }

}  // namespace imaging
