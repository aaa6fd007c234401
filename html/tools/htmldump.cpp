// htmldump: runs the HTML engine's scanner, parser, document builder and a
// layout at a given width over one file, and prints the element list as
// readable text: per element its index, kind, class, x, y, height, font key
// (face/points/flags) and format record, its link, image and form-field
// fields (with a TEXTAREA's text and a SELECT's options below it), and for
// each text piece its box and characters; then the image maps with their
// areas. A table adds its attributes, its column measurements and widths,
// its row heights, and per row the slot grid (TD or TH where a cell starts,
// -- where a span covers the column), followed by each cell with its
// rectangle and its elements, indented.
//
//   htmldump [--width N] [--real-fonts] [--plain] [--url URL] [--bmp FILE] FILE|-
//
// Without --real-fonts every font measures alike, so the dump is the same
// on every machine. --plain reads the file as a text/plain document. --url
// gives the page's own URL, which relative links resolve against. --bmp
// also paints the laid-out page (its first 4000 pixels) into a BMP file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "html/tools/DumpHost.h"
#include "platform/ui/WinApp.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: htmldump [--width N] [--real-fonts] [--plain] [--url URL] [--bmp FILE] FILE|-\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CDumpOptions options;
  const char* pszFile = nullptr;
  const char* pszBitmap = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--width") && i + 1 < argc) {
      options.width = std::atoi(argv[++i]);
      if (options.width < 40 || options.width > 100000) return Usage();
    } else if (!std::strcmp(argv[i], "--real-fonts")) {
      options.realFonts = true;
    } else if (!std::strcmp(argv[i], "--plain")) {
      options.plainText = true;
    } else if (!std::strcmp(argv[i], "--url") && i + 1 < argc) {
      options.pageUrl = argv[++i];
    } else if (!std::strcmp(argv[i], "--bmp") && i + 1 < argc) {
      pszBitmap = argv[++i];
    } else if (!pszFile && (argv[i][0] != '-' || !std::strcmp(argv[i], "-"))) {
      pszFile = argv[i];
    } else {
      return Usage();
    }
  }
  if (!pszFile) return Usage();
  std::string bytes;
  if (!std::strcmp(pszFile, "-")) {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(pszFile, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "htmldump: cannot read %s\n", pszFile);
      return 1;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int s_argc = 1;
  AfxInitGuiApp(s_argc, argv);

  CDumpSettings settings(options.realFonts);
  CDumpDocument document(std::move(bytes), options);
  document.Build();
  document.Layout(options.width);
  std::fputs(document.Dump().c_str(), stdout);
  if (pszBitmap && !document.WriteBitmap(pszBitmap, options.width, 4000)) {
    std::fprintf(stderr, "htmldump: cannot write %s\n", pszBitmap);
    return 1;
  }
  return 0;
}
