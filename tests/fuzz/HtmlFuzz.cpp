// Feeds the HTML scanner and parser hostile documents, cut into chunks the
// fuzzer chooses, and checks that the builder receives the same calls as
// when the document comes in one piece. Then the document builder makes the
// element list and a layout pass runs over it at two widths (fonts with fixed
// metrics, no device context), followed by find and copy over the result.
//
// Input: one byte n, then n chunk sizes (each byte % 64 + 1, used in turn),
// then the document. An odd first byte scans it as a text/plain document.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "html/ElementArray.h"
#include "html/EngineSettings.h"
#include "html/EngineView.h"
#include "html/HtmlBuilder.h"
#include "html/HtmlLexer.h"
#include "html/HtmlParser.h"
#include "html/LayoutContext.h"
#include "html/Selection.h"
#include "html/WebFont.h"
#include "platform/core/GlobalMemory.h"
#include "tests/html/FakeView.h"
#include "tests/html/RecordingBuilder.h"

namespace {

std::string Parse(const std::string& bytes, const std::vector<int>& chunks, bool bPlain) {
  CBorrowedView view(bytes, chunks);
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

// Fonts whose metrics follow the point size; nothing is drawn.
class CFuzzSettings : public CEngineSettings {
 public:
  CWebFont* GetFont(CDC*, DWORD dwKey) override {
    auto& font = m_fonts[FontKeyPoints(dwKey)];
    if (!font) {
      font = std::make_unique<CWebFont>();
      const int p = FontKeyPoints(dwKey);
      font->m_nAscent = p;
      font->m_nDescent = p / 2;
      font->m_nHeight = p + p / 2;
      font->m_nLineHeight = font->m_nHeight + 1;
      font->m_nAveCharWidth = p / 2 + 1;
    }
    return font.get();
  }
  int GetAveCharWidth(CDC*) override { return 7; }
  int GetLineHeight(CDC*) override { return 16; }
  BYTE GetPointSize(int nIndex) override {
    return static_cast<BYTE>(nIndex >= 0 && nIndex <= 8 ? 12 + nIndex : 0);
  }
  BOOL ApplyStyle(WORD nToken, CFontStyleEntry& entry) override {
    if (nToken != TAG_B && nToken != TAG_PRE && nToken != TAG_H1) return FALSE;
    entry.fontKey |= MakeFontKey(0, 0, FONT_BOLD);
    entry.closingToken = static_cast<WORD>(nToken == TAG_H1 ? TAG_H_END : nToken + 1);
    return TRUE;
  }
  int GetScreenWidth() override { return 1024; }
  int GetScreenHeight() override { return 768; }

 private:
  std::unique_ptr<CWebFont> m_fonts[256];
};

class CListView : public CBorrowedView {
 public:
  using CBorrowedView::CBorrowedView;
  ~CListView() override {
    for (int i = 0; i < m_elements.GetSize(); ++i) delete m_elements.GetAt(i);
  }
  CElementArray* GetElementList() override { return &m_elements; }
  CAnchorList* GetAnchorList() override { return &m_anchors; }
  CElementArray m_elements;
  CAnchorList m_anchors;
};

void BuildAndLayOut(const std::string& bytes, const std::vector<int>& chunks, bool bPlain) {
  CFuzzSettings settings;
  SetEngineSettings(&settings);
  {
    CListView view(bytes, chunks);
    CHtmlLexer lexer(&view);
    CHtmlBuilder builder(&view);
    builder.Bind(&lexer);
    if (bPlain) builder.BeginPlainText();
    while (builder.Step()) {
    }
    if (builder.HasContent()) builder.EndDocument();
    CElementArray& elements = view.m_elements;
    for (int width : {120, 900}) {
      CLayoutStart start;
      start.layoutWidth = width;
      start.relayout = TRUE;
      start.elements = &elements;
      CLayoutContext context;
      context.Begin(nullptr, &view, start);
      for (int i = 0; i < elements.GetSize(); ++i) {
        context.elementIndex = i;
        if (!elements.GetAt(i)->Format(&context)) break;
      }
      context.End(TRUE);
      // Every element takes a position; FIG places nothing of its own.
      for (int i = 0; i < elements.GetSize(); ++i)
        if (elements.GetAt(i)->GetX() == -1999 && elements.GetAt(i)->m_nKind != TAG_FIG) std::abort();
    }
    CFindState find("a a", FALSE);
    CSelectionRecord selection;
    for (int i = 0; i < elements.GetSize(); ++i) {
      elements.GetAt(i)->FindText(&find);
      elements.GetAt(i)->SelectAll(&selection, FALSE);
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1);
    int length = 0;
    for (int i = 0; i < elements.GetSize(); ++i) elements.GetAt(i)->AppendText(&h, &length);
    GlobalFree(h);
  }
  SetEngineSettings(nullptr);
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
  BuildAndLayOut(document, chunks, bPlain);
  return 0;
}
