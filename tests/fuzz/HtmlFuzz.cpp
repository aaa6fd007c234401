// Feeds the HTML scanner and parser hostile documents, cut into chunks the
// fuzzer chooses, and checks that the builder receives the same calls as
// when the document comes in one piece.
//
// Input: one byte n, then n chunk sizes (each byte % 64 + 1, used in turn),
// then the document. An odd first byte scans it as a text/plain document.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "html/EngineView.h"
#include "html/HtmlLexer.h"
#include "html/HtmlParser.h"
#include "tests/html/RecordingBuilder.h"

namespace {

class CChunkedView : public CEngineView {
 public:
  CChunkedView(const std::string& bytes, const std::vector<int>& chunks) : m_bytes(bytes), m_chunks(chunks) {}

  int ReadParserInput(char* pBuffer, int nMaximum) override {
    int n = static_cast<int>(m_bytes.size()) - m_nPosition;
    if (!m_chunks.empty()) n = std::min(n, m_chunks[m_nNext++ % m_chunks.size()]);
    n = std::min(n, nMaximum);
    std::memcpy(pBuffer, m_bytes.data() + m_nPosition, static_cast<size_t>(n));
    m_nPosition += n;
    return n;
  }
  COLORREF GetTextColor() override { return 0; }
  COLORREF GetLinkColor() override { return 0; }
  COLORREF GetVisitedLinkColor() override { return 0; }

 private:
  const std::string& m_bytes;
  const std::vector<int>& m_chunks;
  int m_nPosition = 0;
  size_t m_nNext = 0;
};

std::string Parse(const std::string& bytes, const std::vector<int>& chunks, bool bPlain) {
  CChunkedView view(bytes, chunks);
  CHtmlLexer lexer(&view);
  CRecordingBuilder builder;
  lexer.SetBuilder(&builder);
  builder.SetLexer(&lexer);
  builder.Reset();
  if (bPlain) lexer.PushCondition(COND_PLAIN);
  while (builder.Step()) {
  }
  if (lexer.HasFailed()) std::abort();
  return builder.Transcript();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t nChunks = std::min<size_t>(data[0] >> 1, size - 1);
  std::vector<int> chunks;
  for (size_t i = 0; i < nChunks; ++i) chunks.push_back(data[1 + i] % 64 + 1);
  std::string document(reinterpret_cast<const char*>(data) + 1 + nChunks, size - 1 - nChunks);
  bool bPlain = data[0] & 1;
  if (Parse(document, {}, bPlain) != Parse(document, chunks, bPlain)) std::abort();
  return 0;
}
