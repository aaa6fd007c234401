// GIF (87a and 89a): the first frame, with its transparency and interlacing.
// The LZW decoder keeps its whole state between bytes, so the data can stop
// anywhere, even inside a code.

#include <algorithm>
#include <cstring>

#include "platform/core/DibTypes.h"
#include "platform/imaging/Decoders.h"
#include "platform/imaging/ImageDecoder.h"

namespace imaging {
namespace {

constexpr int kMaxCodes = 4096;

class CGifDecoder : public CImageDecoder {
 public:
  bool IsRowReached(int row) const override;

 protected:
  Status Decode(bool final) override;

 private:
  enum class State {
    Signature,
    Screen,
    GlobalTable,
    Block,
    ExtLabel,
    ExtSubBlock,
    Descriptor,
    LocalTable,
    CodeSize,
    Data
  };

  bool Need(size_t n) const { return Available() >= n; }
  const BYTE* Take(size_t n) {
    const BYTE* p = InputAt();
    m_inputPos += n;
    return p;
  }
  Status StartImage();
  bool LzwByte(BYTE b);
  bool LzwCode(int code);
  void EmitPixel(BYTE index);
  void NextRow();
  // The row the frame goes on to is part of the picture reached.
  void ReachRow();

  State m_state = State::Signature;
  int m_screenWidth = 0;
  int m_screenHeight = 0;
  int m_background = 0;
  int m_globalColors = 0;
  RGBQUAD m_global[256] = {};
  RGBQUAD m_local[256] = {};
  int m_localColors = 0;
  int m_extLabel = 0;
  bool m_firstExtBlock = false;

  // The frame on the canvas. The canvas is the logical screen, and the part
  // of the frame beyond it is dropped: the frame's offset never grows it (a
  // frame placed far off would cost work for pixels the file never has). A
  // frame larger than its screen in either direction makes the screen
  // instead, placed at its corner, so that all of it shows, as browsers
  // show such files.
  int m_left = 0, m_top = 0, m_frameWidth = 0, m_frameHeight = 0;
  int m_canvasWidth = 0, m_canvasHeight = 0;
  int m_x = 0, m_y = 0;
  bool m_rowsDone = false;

  int m_subBlockLeft = 0;

  // LZW state.
  int m_minCodeSize = 0;
  int m_clear = 0;
  int m_codeSize = 0;
  int m_nextCode = 0;
  int m_oldCode = -1;
  BYTE m_firstChar = 0;
  uint32_t m_bits = 0;
  int m_bitCount = 0;
  bool m_lzwEnded = false;
  uint16_t m_prefix[kMaxCodes] = {};
  BYTE m_suffix[kMaxCodes] = {};
  BYTE m_stack[kMaxCodes + 1] = {};
};

void ReadColorTable(const BYTE* p, int n, RGBQUAD* table) {
  for (int i = 0; i < n; ++i) {
    table[i].rgbRed = p[3 * i];
    table[i].rgbGreen = p[3 * i + 1];
    table[i].rgbBlue = p[3 * i + 2];
    table[i].rgbReserved = 0;
  }
}

CImageDecoder::Status CGifDecoder::Decode(bool) {
  for (;;) {
    switch (m_state) {
      case State::Signature: {
        if (!Need(6)) return Status::NeedMore;
        const BYTE* p = Take(6);
        if (std::memcmp(p, "GIF87a", 6) != 0 && std::memcmp(p, "GIF89a", 6) != 0) return Status::Broken;
        m_state = State::Screen;
        break;
      }
      case State::Screen: {
        if (!Need(7)) return Status::NeedMore;
        const BYTE* p = Take(7);
        m_screenWidth = ReadLE16(p);
        m_screenHeight = ReadLE16(p + 2);
        m_globalColors = (p[4] & 0x80) ? 2 << (p[4] & 7) : 0;
        m_background = p[5];
        m_state = m_globalColors ? State::GlobalTable : State::Block;
        break;
      }
      case State::GlobalTable:
        if (!Need(3 * size_t(m_globalColors))) return Status::NeedMore;
        ReadColorTable(Take(3 * size_t(m_globalColors)), m_globalColors, m_global);
        m_state = State::Block;
        break;
      case State::Block: {
        if (!Need(1)) return Status::NeedMore;
        const BYTE b = *Take(1);
        if (b == 0x21) {
          m_state = State::ExtLabel;
        } else if (b == 0x2C) {
          m_state = State::Descriptor;
        } else {
          return Status::Broken;  // the trailer, or garbage, before any image
        }
        break;
      }
      case State::ExtLabel:
        if (!Need(1)) return Status::NeedMore;
        m_extLabel = *Take(1);
        m_firstExtBlock = true;
        m_state = State::ExtSubBlock;
        break;
      case State::ExtSubBlock: {
        if (!Need(1)) return Status::NeedMore;
        const size_t n = InputAt()[0];
        if (n == 0) {
          Take(1);
          m_state = State::Block;
          break;
        }
        if (!Need(1 + n)) return Status::NeedMore;
        const BYTE* p = Take(1 + n) + 1;
        // Graphic control extension: flags, delay (2 bytes), transparent index.
        if (m_extLabel == 0xF9 && m_firstExtBlock && n >= 4) {
          m_transparent = (p[0] & 1) != 0;
          m_transparentIndex = m_transparent ? p[3] : -1;
        }
        m_firstExtBlock = false;
        break;
      }
      case State::Descriptor: {
        if (!Need(9)) return Status::NeedMore;
        const BYTE* p = Take(9);
        m_left = ReadLE16(p);
        m_top = ReadLE16(p + 2);
        m_frameWidth = ReadLE16(p + 4);
        m_frameHeight = ReadLE16(p + 6);
        m_localColors = (p[8] & 0x80) ? 2 << (p[8] & 7) : 0;
        m_interlaced = (p[8] & 0x40) != 0;
        // The picture's size is known here, for the size query as for the
        // decode.
        if (m_frameWidth == 0 || m_frameHeight == 0) return Status::Broken;
        m_canvasWidth = m_screenWidth;
        m_canvasHeight = m_screenHeight;
        if (m_frameWidth > m_screenWidth || m_frameHeight > m_screenHeight) {
          m_canvasWidth = m_frameWidth;
          m_canvasHeight = m_frameHeight;
          m_left = m_top = 0;
        }
        if (size_t(m_canvasWidth) * size_t(m_canvasHeight) > kMaxImagePixels) return Status::Broken;
        if (m_sizeOnly) {
          m_width = m_canvasWidth;
          m_height = m_canvasHeight;
          return Status::Done;
        }
        m_state = m_localColors ? State::LocalTable : State::CodeSize;
        break;
      }
      case State::LocalTable:
        if (!Need(3 * size_t(m_localColors))) return Status::NeedMore;
        ReadColorTable(Take(3 * size_t(m_localColors)), m_localColors, m_local);
        m_state = State::CodeSize;
        break;
      case State::CodeSize: {
        if (!Need(1)) return Status::NeedMore;
        m_minCodeSize = *Take(1);
        const Status s = StartImage();
        if (s != Status::NeedMore) return s;
        m_state = State::Data;
        break;
      }
      case State::Data: {
        while (m_subBlockLeft > 0 || Need(1)) {
          if (m_subBlockLeft == 0) {
            m_subBlockLeft = *Take(1);
            // The image data end; whatever rows never came stay as filled.
            if (m_subBlockLeft == 0) return Status::Done;
            continue;
          }
          const size_t n = std::min(size_t(m_subBlockLeft), Available());
          if (n == 0) return Status::NeedMore;
          const BYTE* p = Take(n);
          m_subBlockLeft -= int(n);
          for (size_t i = 0; i < n; ++i) {
            if (!LzwByte(p[i])) return Status::Broken;
            if (m_rowsDone) {
              m_currentRow = m_height;
              return Status::Done;
            }
          }
        }
        return Status::NeedMore;
      }
    }
  }
}

CImageDecoder::Status CGifDecoder::StartImage() {
  if (m_minCodeSize < 1 || m_minCodeSize > 11) return Status::Broken;
  const int width = m_canvasWidth;
  const int height = m_canvasHeight;
  if (!AllocateDib(width, height, 8)) return Status::Broken;
  const RGBQUAD* table = m_localColors ? m_local : m_global;
  const int colors = m_localColors ? m_localColors : m_globalColors;
  RGBQUAD* dibColors = ColorTable();
  if (colors) {
    std::memcpy(dibColors, table, sizeof(RGBQUAD) * colors);
  } else {
    // No colour table at all: black and white, as the format suggests.
    dibColors[1] = RGBQUAD{255, 255, 255, 0};
  }
  if (m_transparent) {
    const RGBQUAD& c = dibColors[m_transparentIndex];
    m_transparentColor = RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
  }
  // The canvas outside the frame shows through (transparent) or shows the
  // background colour.
  const bool partial = m_left > 0 || m_top > 0 || m_frameWidth < width || m_frameHeight < height;
  const int fill = m_transparent ? m_transparentIndex : m_background;
  if (partial && fill != 0) {
    for (int y = 0; y < height; ++y) std::memset(RowFromTop(y), fill, width);
  }
  m_clear = 1 << m_minCodeSize;
  m_codeSize = m_minCodeSize + 1;
  m_nextCode = m_clear + 2;
  m_oldCode = -1;
  m_x = m_y = 0;
  m_pass = 1;
  m_currentRow = std::min(m_top, m_height);
  // Nothing reached yet but the frame's first row, which comes next.
  m_decodedPart = RECT{std::min(m_left, width), m_currentRow, std::min(m_left + m_frameWidth, width),
                       std::min(m_top + 1, height)};
  return Status::NeedMore;
}

bool CGifDecoder::LzwByte(BYTE b) {
  m_bits |= uint32_t(b) << m_bitCount;
  m_bitCount += 8;
  while (m_bitCount >= m_codeSize && !m_rowsDone) {
    const int code = int(m_bits & ((1u << m_codeSize) - 1));
    m_bits >>= m_codeSize;
    m_bitCount -= m_codeSize;
    if (m_lzwEnded) continue;
    if (!LzwCode(code)) return false;
  }
  return true;
}

bool CGifDecoder::LzwCode(int code) {
  if (code == m_clear) {
    m_codeSize = m_minCodeSize + 1;
    m_nextCode = m_clear + 2;
    m_oldCode = -1;
    return true;
  }
  if (code == m_clear + 1) {
    // End of information: later codes are ignored; rows that never came
    // stay as they are when the data end.
    m_lzwEnded = true;
    return true;
  }
  if (m_oldCode < 0) {
    if (code > m_clear) return false;
    m_firstChar = BYTE(code);
    m_oldCode = code;
    EmitPixel(BYTE(code));
    return true;
  }
  if (code > m_nextCode || (code == m_nextCode && m_nextCode >= kMaxCodes)) return false;
  int sp = 0;
  int c = code;
  if (code == m_nextCode) {
    m_stack[sp++] = m_firstChar;
    c = m_oldCode;
  }
  // Table entries always point at a smaller code, so the walk ends.
  while (c > m_clear) {
    m_stack[sp++] = m_suffix[c];
    c = m_prefix[c];
  }
  m_firstChar = BYTE(c);
  m_stack[sp++] = m_firstChar;
  if (m_nextCode < kMaxCodes) {
    m_prefix[m_nextCode] = uint16_t(m_oldCode);
    m_suffix[m_nextCode] = m_firstChar;
    ++m_nextCode;
    if (m_nextCode == (1 << m_codeSize) && m_codeSize < 12) ++m_codeSize;
  }
  m_oldCode = code;
  while (sp > 0 && !m_rowsDone) EmitPixel(m_stack[--sp]);
  return true;
}

void CGifDecoder::EmitPixel(BYTE index) {
  if (m_rowsDone) return;
  if (m_top + m_y < m_height && m_left + m_x < m_width) RowFromTop(m_top + m_y)[m_left + m_x] = index;
  if (++m_x == m_frameWidth) {
    m_x = 0;
    NextRow();
  }
}

void CGifDecoder::NextRow() {
  if (!m_interlaced) {
    if (++m_y >= m_frameHeight) m_rowsDone = true;
    m_currentRow = std::min(m_top + m_y, m_height);
    ReachRow();
    return;
  }
  static const int kStart[5] = {0, 0, 4, 2, 1};
  static const int kStep[5] = {0, 8, 8, 4, 2};
  m_y += kStep[m_pass];
  while (m_y >= m_frameHeight) {
    if (m_pass == 4) {
      m_rowsDone = true;
      m_currentRow = m_height;
      return;
    }
    ++m_pass;
    m_y = kStart[m_pass];
  }
  m_currentRow = std::min(m_top + m_y, m_height);
  ReachRow();
}

void CGifDecoder::ReachRow() {
  const int bottom = std::min(m_top + std::min(m_y + 1, m_frameHeight), m_height);
  m_decodedPart.bottom = std::max(m_decodedPart.bottom, LONG(bottom));
}

bool CGifDecoder::IsRowReached(int row) const {
  if (!CImageDecoder::IsRowReached(row)) return false;
  if (!m_interlaced || m_rowsDone) return true;
  // The pass that writes the frame's row y (GIF89a appendix E): every
  // eighth row from 0, every eighth from 4, every fourth from 2, every
  // second from 1. The row the decoder is at has pixels once it began it.
  const int y = row - m_top;
  const int pass = y % 8 == 0 ? 1 : y % 8 == 4 ? 2 : y % 4 == 2 ? 3 : 4;
  return pass < m_pass || (pass == m_pass && (y < m_y || (y == m_y && m_x > 0)));
}

}  // namespace

std::unique_ptr<CImageDecoder> MakeGifDecoder() { return std::make_unique<CGifDecoder>(); }

}  // namespace imaging
