// The HTML engine's table layout beside Qt's QTextDocument on the same HTML
// in the same run.
//
// Inputs: one table of 2,000 rows by 10 columns, and tables nested 1 to 12
// deep (each level a bordered table with a row of text cells around the next
// level). Ours builds the element list once, then lays it out at 800 pixels
// and again at 1200, with real fonts. QTextDocument gets the same HTML once
// (setHtml), then its layout at 800 pixels (the document size) and at 1200.
// Who goes first alternates round by round; the first round and the best
// are printed, with the ratio QTextDocument time / ours (above 1.0: ours is
// faster), and for the big table, for each order, the first, best and
// median round with the ratio ours / QTextDocument. Short
// layouts are repeated for about 50 ms and reported per layout. For the
// nested tables the time per level shows whether layout grows linearly with
// the depth.
//
//   html_table_bench [rounds]   (default 3)

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "html/tools/DumpHost.h"

#include "bench/Rounds.h"

namespace {

double Seconds(double since) { return bench::Now() - since; }

std::string BigTable(int rows, int columns) {
  std::string page = "<HTML><BODY><H1>Large table</H1>\n<TABLE BORDER=1 CELLPADDING=2>\n";
  for (int r = 0; r < rows; ++r) {
    page += "<TR>";
    for (int c = 0; c < columns; ++c)
      page += "<TD>row " + std::to_string(r) + " col " + std::to_string(c) +
              (c % 3 == 0 ? " some longer words" : "");
    page += "\n";
  }
  return page + "</TABLE>\n<P>after the table</BODY></HTML>\n";
}

std::string Nested(int depth) {
  std::string page = "<HTML><BODY><P>Nested tables\n";
  for (int i = 0; i < depth; ++i)
    page += "<TABLE BORDER=1><TR><TD>level " + std::to_string(i) + " first cell<TD>second cell text<TR><TD>";
  page += "innermost text";
  for (int i = 0; i < depth; ++i) page += "<TD>closing cell</TABLE>";
  return page + "\n<P>after</BODY></HTML>\n";
}

struct Times {
  double layout = 1e30, relayout = 1e30;
};

// Layout repeated `repeat` times; the sums.
Times RunOurs(CDumpDocument& document, int repeat) {
  Times t;
  double start = bench::Now();
  for (int i = 0; i < repeat; ++i) document.Layout(800);
  t.layout = Seconds(start);
  start = bench::Now();
  for (int i = 0; i < repeat; ++i) document.Layout(1200);
  t.relayout = Seconds(start);
  return t;
}

Times RunQt(QTextDocument& document, int repeat) {
  Times t;
  double layout = 0, relayout = 0;
  for (int i = 0; i < repeat; ++i) {
    double start = bench::Now();
    document.setTextWidth(800);
    (void)document.size();
    layout += Seconds(start);
    start = bench::Now();
    document.setTextWidth(1200);
    (void)document.size();
    relayout += Seconds(start);
  }
  t.layout = layout;
  t.relayout = relayout;
  return t;
}

struct Result {
  Times oursFirst, qtFirst, oursBest, qtBest;
};

// Repetitions that make one measurement take about 50 ms, from a first
// layout at both widths.
int Repeats(double single) { return std::clamp(static_cast<int>(0.05 / std::max(single, 1e-7)), 1, 2000); }

Times PerLayout(Times t, int repeat) {
  t.layout /= repeat;
  t.relayout /= repeat;
  return t;
}

// Times per layout, each engine repeated as often as it needs for a
// readable time.
Result Measure(const std::string& html, int rounds, bench::Table* table = nullptr,
               const std::string& name = {}) {
  CDumpDocument ours(html, CDumpOptions{});
  ours.Build();
  QTextDocument qt;
  qt.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
  const Times oursOnce = RunOurs(ours, 1), qtOnce = RunQt(qt, 1);
  const int oursRepeat = Repeats(oursOnce.layout + oursOnce.relayout);
  const int qtRepeat = Repeats(qtOnce.layout + qtOnce.relayout);
  Result r;
  for (int round = 0; round < rounds; ++round) {
    Times o, q;
    bench::InOrder(
        round, [&] { o = PerLayout(RunOurs(ours, oursRepeat), oursRepeat); },
        [&] { q = PerLayout(RunQt(qt, qtRepeat), qtRepeat); });
    if (table) {
      table->Add(name + ": layout 800", round, o.layout * 1e3, q.layout * 1e3);
      table->Add(name + ": relayout 1200", round, o.relayout * 1e3, q.relayout * 1e3);
    }
    if (round == 0) {
      r.oursFirst = o;
      r.qtFirst = q;
    }
    r.oursBest.layout = std::min(r.oursBest.layout, o.layout);
    r.oursBest.relayout = std::min(r.oursBest.relayout, o.relayout);
    r.qtBest.layout = std::min(r.qtBest.layout, q.layout);
    r.qtBest.relayout = std::min(r.qtBest.relayout, q.relayout);
  }
  return r;
}

void Print(const char* name, const Result& r) {
  std::printf("%s: seconds per layout\n", name);
  std::printf("  wendaro layout 800:  first %9.5f, best %9.5f;  relayout 1200: first %9.5f, best %9.5f\n",
              r.oursFirst.layout, r.oursBest.layout, r.oursFirst.relayout, r.oursBest.relayout);
  std::printf("  QTextDocument 800:   first %9.5f, best %9.5f;  relayout 1200: first %9.5f, best %9.5f\n",
              r.qtFirst.layout, r.qtBest.layout, r.qtFirst.relayout, r.qtBest.relayout);
  std::printf(
      "  ratio (QTextDocument / wendaro): layout first %.2f best %.2f; relayout first %.2f best %.2f\n",
      r.qtFirst.layout / r.oursFirst.layout, r.qtBest.layout / r.oursBest.layout,
      r.qtFirst.relayout / r.oursFirst.relayout, r.qtBest.relayout / r.oursBest.relayout);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  CDumpSettings settings(true);

  std::printf("%d rounds, who goes first alternating; %s\n", rounds, bench::ClockName());
  bench::Table table("html_table_bench");
  for (const char* step : {"2,000 x 10 table: layout 800", "2,000 x 10 table: relayout 1200"})
    table.AddRow(step, "QTextDocument on the same HTML", "ms", bench::Better::Lower, 0.5);
  Print("2,000 x 10 table", Measure(BigTable(2000, 10), rounds, &table, "2,000 x 10 table"));

  std::printf("\nnested tables: milliseconds per layout at 800 plus relayout at 1200\n");
  std::printf("  depth   wendaro best  per level  QTextDocument best  per level  ratio best  ratio first\n");
  for (int depth = 1; depth <= 12; ++depth) {
    const Result r = Measure(Nested(depth), rounds);
    const double ours = (r.oursBest.layout + r.oursBest.relayout) * 1000;
    const double qt = (r.qtBest.layout + r.qtBest.relayout) * 1000;
    const double oursFirst = r.oursFirst.layout + r.oursFirst.relayout;
    const double qtFirst = r.qtFirst.layout + r.qtFirst.relayout;
    std::printf("  %5d  %13.4f  %9.4f  %18.4f  %9.4f  %10.2f  %11.2f\n", depth, ours, ours / depth, qt,
                qt / depth, qt / ours, qtFirst / oursFirst);
    std::fflush(stdout);
  }
  table.Print();
  return 0;
}
