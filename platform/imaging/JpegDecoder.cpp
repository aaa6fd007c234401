// JPEG through libjpeg-turbo with a suspending data source: when the input
// runs dry the library returns "suspended" and the call is repeated, from
// the same point, once more bytes have arrived.

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/imaging/Decoders.h"
#include "platform/imaging/ImageDecoder.h"

namespace imaging {
namespace {

// The library is opened the first time a JPEG picture is decoded: most
// starts show none, and loading it would cost every start.
#define WENDARO_JPEG_FUNCTIONS(X)                                                                      \
  X(jpeg_std_error)                                                                                    \
  X(jpeg_CreateDecompress) X(jpeg_save_markers) X(jpeg_destroy_decompress) X(jpeg_resync_to_restart)   \
      X(jpeg_abort_decompress) X(jpeg_read_header) X(jpeg_has_multiple_scans) X(jpeg_start_decompress) \
          X(jpeg_consume_input) X(jpeg_input_complete) X(jpeg_start_output) X(jpeg_finish_output)      \
              X(jpeg_read_scanlines)

struct JpegLibrary {
#define WENDARO_JPEG_POINTER(name) decltype(&::name) name = nullptr;
  WENDARO_JPEG_FUNCTIONS(WENDARO_JPEG_POINTER)
#undef WENDARO_JPEG_POINTER
};

// The name the library is known by for the interface version compiled in.
constexpr const char* kJpegLibraryName = JPEG_LIB_VERSION >= 80   ? "libjpeg.so.8"
                                         : JPEG_LIB_VERSION >= 70 ? "libjpeg.so.7"
                                                                  : "libjpeg.so.62";

// The library's functions; null when it cannot be opened.
const JpegLibrary* Jpeg() {
  static const JpegLibrary* const library = []() -> const JpegLibrary* {
    void* handle = dlopen(kJpegLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    static JpegLibrary functions;
    bool complete = true;
#define WENDARO_JPEG_LOOKUP(name)                                                    \
  functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handle, #name)); \
  complete = complete && functions.name;
    WENDARO_JPEG_FUNCTIONS(WENDARO_JPEG_LOOKUP)
#undef WENDARO_JPEG_LOOKUP
    return complete ? &functions : nullptr;
  }();
  return library;
}

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  longjmp(err->jump, 1);
}

void QuietMessage(j_common_ptr) {}

class CJpegDecoder : public CImageDecoder {
 public:
  CJpegDecoder();
  ~CJpegDecoder() override;

 protected:
  Status Decode(bool final) override;

 private:
  // Progressive pictures go through Scans: every scan that is complete is
  // shown as one pass over all rows (the rows start again at the top).
  enum class State { Header, Start, Rows, Scans, Pass, Done };

  struct Source {
    jpeg_source_mgr pub;
    CJpegDecoder* self;
  };
  static void InitSource(j_decompress_ptr) {}
  static boolean FillInputBuffer(j_decompress_ptr cinfo);
  static void SkipInputData(j_decompress_ptr cinfo, long count);
  static void TermSource(j_decompress_ptr) {}

  // One step of the library; false when it raised an error.
  bool Step(Status* status);
  Status Advance();
  void ConvertCmykRow(const BYTE* cmyk, BYTE* bgr) const;

  jpeg_decompress_struct m_cinfo{};
  ErrorManager m_err{};
  Source m_src{};
  State m_state = State::Header;
  size_t m_skip = 0;
  bool m_final = false;
  bool m_cmyk = false;
  bool ReadRows();
  int m_shownScan = 0;  // the last scan shown in a pass
  std::chrono::steady_clock::time_point m_lastShown;
  bool m_finalPass = false;
  // The library asked for bytes after the last one; at that moment it had
  // this many warnings.
  bool m_ranDry = false;
  long m_warningsWhenDry = 0;
  std::vector<BYTE> m_cmykRow;
  static const JOCTET kEoi[2];
};

const JOCTET CJpegDecoder::kEoi[2] = {0xFF, JPEG_EOI};

CJpegDecoder::CJpegDecoder() {
  m_cinfo.err = Jpeg()->jpeg_std_error(&m_err.pub);
  m_err.pub.error_exit = ErrorExit;
  m_err.pub.output_message = QuietMessage;
  Jpeg()->jpeg_CreateDecompress(&m_cinfo, JPEG_LIB_VERSION, sizeof m_cinfo);
  m_src.pub.init_source = InitSource;
  m_src.pub.fill_input_buffer = FillInputBuffer;
  m_src.pub.skip_input_data = SkipInputData;
  m_src.pub.resync_to_restart = Jpeg()->jpeg_resync_to_restart;
  m_src.pub.term_source = TermSource;
  m_src.self = this;
  m_cinfo.src = &m_src.pub;
  // Comments and application markers are not needed; keep none.
  Jpeg()->jpeg_save_markers(&m_cinfo, JPEG_COM, 0);
}

CJpegDecoder::~CJpegDecoder() { Jpeg()->jpeg_destroy_decompress(&m_cinfo); }

boolean CJpegDecoder::FillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  CJpegDecoder* self = src->self;
  if (!self->m_final) return FALSE;
  // All data are in and the library wants more. An end-of-image marker lets
  // it stop; whether the picture was complete is decided in Advance.
  if (!self->m_ranDry) {
    self->m_ranDry = true;
    self->m_warningsWhenDry = cinfo->err->num_warnings;
  }
  src->pub.next_input_byte = kEoi;
  src->pub.bytes_in_buffer = 2;
  return TRUE;
}

void CJpegDecoder::SkipInputData(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  if (count <= 0) return;
  if (size_t(count) <= src->pub.bytes_in_buffer) {
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= count;
  } else {
    src->self->m_skip += size_t(count) - src->pub.bytes_in_buffer;
    src->pub.next_input_byte += src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
  }
}

CImageDecoder::Status CJpegDecoder::Decode(bool final) {
  m_final = final;
  if (m_skip) {
    const size_t n = std::min(m_skip, Available());
    m_inputPos += n;
    m_skip -= n;
  }
  m_src.pub.next_input_byte = InputAt();
  m_src.pub.bytes_in_buffer = Available();
  Status status = Status::NeedMore;
  const bool ok = Step(&status);
  // Everything the library has read is consumed; what it holds back stays.
  if (m_src.pub.next_input_byte >= InputAt() && m_src.pub.next_input_byte <= InputAt() + Available())
    m_inputPos += size_t(m_src.pub.next_input_byte - InputAt());
  else
    m_inputPos = m_input.size();
  if (!ok) return Status::Broken;
  return status;
}

bool CJpegDecoder::Step(Status* status) {
  if (setjmp(m_err.jump)) {
    Jpeg()->jpeg_abort_decompress(&m_cinfo);
    return false;
  }
  *status = Advance();
  return true;
}

CImageDecoder::Status CJpegDecoder::Advance() {
  for (;;) {
    switch (m_state) {
      case State::Header: {
        if (Jpeg()->jpeg_read_header(&m_cinfo, TRUE) == JPEG_SUSPENDED) return Status::NeedMore;
        const int w = int(m_cinfo.image_width), h = int(m_cinfo.image_height);
        if (m_sizeOnly) {
          m_width = w;
          m_height = h;
          return Status::Done;
        }
        m_cmyk = m_cinfo.jpeg_color_space == JCS_CMYK || m_cinfo.jpeg_color_space == JCS_YCCK;
        m_cinfo.out_color_space = m_cmyk ? JCS_CMYK : JCS_EXT_BGR;
        if (m_cinfo.num_components != 1 && m_cinfo.num_components != 3 && !m_cmyk) return Status::Broken;
        m_quantised = m_colormap && !m_cmyk;
        if (m_quantised) {
          // The two-pass quantiser works on three components, so grey is
          // widened to RGB first.
          m_cinfo.out_color_space = JCS_RGB;
          m_cinfo.quantize_colors = TRUE;
          m_cinfo.two_pass_quantize = TRUE;
          m_cinfo.dither_mode = JDITHER_FS;
          m_cinfo.colormap = const_cast<JSAMPARRAY>(m_colormap);
          m_cinfo.actual_number_of_colors = m_colormapSize;
        }
        if (!AllocateDib(w, h, m_quantised ? 8 : 24)) return Status::Broken;
        if (m_quantised) {
          RGBQUAD* table = ColorTable();
          for (int i = 0; i < m_colormapSize; ++i)
            table[i] = RGBQUAD{m_colormap[2][i], m_colormap[1][i], m_colormap[0][i], 0};
        }
        if (m_cmyk) m_cmykRow.resize(size_t(w) * 4);
        m_cinfo.buffered_image = Jpeg()->jpeg_has_multiple_scans(&m_cinfo);
        m_pass = m_cinfo.buffered_image ? 0 : 1;
        m_state = State::Start;
        break;
      }
      case State::Start:
        if (!Jpeg()->jpeg_start_decompress(&m_cinfo)) return Status::NeedMore;
        if (int(m_cinfo.output_width) != m_width || int(m_cinfo.output_height) != m_height)
          return Status::Broken;
        m_state = m_cinfo.buffered_image ? State::Scans : State::Rows;
        m_lastShown = std::chrono::steady_clock::now();
        break;
      case State::Rows:
        if (!ReadRows()) return Status::NeedMore;
        // Running dry is harmless when only the end marker was missing; when
        // entropy data were missing the library has warned.
        if (m_ranDry && m_err.pub.num_warnings > m_warningsWhenDry) return Status::Broken;
        // The rows are all there; what follows (the end marker, padding,
        // garbage) does not matter.
        Jpeg()->jpeg_abort_decompress(&m_cinfo);
        m_state = State::Done;
        return Status::Done;
      case State::Scans: {
        // Take in what has arrived, then show the newest complete scan.
        int r;
        do {
          r = Jpeg()->jpeg_consume_input(&m_cinfo);
        } while (r != JPEG_SUSPENDED && r != JPEG_REACHED_EOI);
        const bool complete = Jpeg()->jpeg_input_complete(&m_cinfo);
        // Running dry before the end means scans are missing.
        if (complete && m_ranDry) return Status::Broken;
        const int scan = complete ? m_cinfo.input_scan_number : m_cinfo.input_scan_number - 1;
        if (scan <= m_shownScan && !complete) return Status::NeedMore;
        if (!complete && m_nScanInterval > 0 &&
            std::chrono::steady_clock::now() - m_lastShown < std::chrono::milliseconds(m_nScanInterval))
          return Status::NeedMore;
        m_lastShown = std::chrono::steady_clock::now();
        if (!Jpeg()->jpeg_start_output(&m_cinfo, scan)) return Status::NeedMore;
        m_shownScan = scan;
        m_finalPass = complete;
        m_currentRow = 0;
        ++m_pass;
        m_state = State::Pass;
        break;
      }
      case State::Pass:
        if (!ReadRows()) return Status::NeedMore;
        if (!Jpeg()->jpeg_finish_output(&m_cinfo)) return Status::NeedMore;
        if (m_finalPass) {
          Jpeg()->jpeg_abort_decompress(&m_cinfo);
          m_state = State::Done;
          return Status::Done;
        }
        m_state = State::Scans;
        break;
      case State::Done:
        return Status::Done;
    }
  }
}

bool CJpegDecoder::ReadRows() {
  while (m_cinfo.output_scanline < m_cinfo.output_height) {
    BYTE* row = RowFromTop(int(m_cinfo.output_scanline));
    JSAMPROW target = m_cmyk ? m_cmykRow.data() : row;
    if (Jpeg()->jpeg_read_scanlines(&m_cinfo, &target, 1) != 1) return false;
    if (m_cmyk) ConvertCmykRow(m_cmykRow.data(), row);
    m_currentRow = int(m_cinfo.output_scanline);
  }
  return true;
}

void CJpegDecoder::ConvertCmykRow(const BYTE* cmyk, BYTE* bgr) const {
  // Adobe writes CMYK inverted; the library passes it on as stored.
  const bool inverted = m_cinfo.saw_Adobe_marker;
  for (int x = 0; x < m_width; ++x, cmyk += 4, bgr += 3) {
    int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    bgr[0] = BYTE(y * k / 255);
    bgr[1] = BYTE(m * k / 255);
    bgr[2] = BYTE(c * k / 255);
  }
}

}  // namespace

std::unique_ptr<CImageDecoder> MakeJpegDecoder() {
  if (!Jpeg()) return nullptr;
  return std::make_unique<CJpegDecoder>();
}

}  // namespace imaging
