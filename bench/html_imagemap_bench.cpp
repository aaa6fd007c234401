// A client-side image map's hit test as the mouse moves over the picture,
// beside the region test (CreatePolygonRgn, then PtInRegion) on the same
// points, in the same run, round by round (who goes first alternates):
//   200-point polygon: a hostile AREA of 200 corners whose edges span the
//          whole coordinate range (-32767..32767) over an 800 x 600
//          picture; a move is one hit test of a point on a path across
//          the picture.
// Ours answers from the polygon's edges; the peer builds the polygon's
// region for every move, which costs with the polygon's area. Both must
// give the same answer at every point. Prints every round, then the first,
// best and median rounds in microseconds per move with the ratio ours /
// region (the target: no slower than the region), and a RESULT line.
//
//   html_imagemap_bench [rounds] [peer moves per round]   (default 5, 2)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "html/ImageMap.h"
#include "tests/html/RegionHitTest.h"

#include "bench/Rounds.h"

namespace {

constexpr int kPoints = 200;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kOurMoves = 200000;

// Corners alternately at the far left and the far right, 300 apart
// vertically: a zigzag whose edges cross the whole picture.
CAreaRecord HostileArea() {
  CAreaRecord area;
  area.m_nShape = AREA_POLYGON;
  for (int i = 0; i < kPoints; ++i) {
    area.m_coords.push_back(static_cast<short>(i % 2 ? 32767 : -32767));
    area.m_coords.push_back(static_cast<short>(i * 300 - 30000));
  }
  return area;
}

// The mouse's path: a diagonal across the picture and back, one point a
// move.
std::vector<POINT> MousePath(int nMoves) {
  std::vector<POINT> path;
  for (int i = 0; i < nMoves; ++i) {
    const int step = i % (2 * kWidth);
    const int x = step < kWidth ? step : 2 * kWidth - 1 - step;
    path.push_back(POINT{x, x * (kHeight - 1) / (kWidth - 1)});
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int peerMoves = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  const CAreaRecord area = HostileArea();
  const std::vector<POINT> ourPath = MousePath(kOurMoves);
  std::printf(
      "%d-point polygon over a %d x %d picture: %d moves for ours, %d for the region a round; %d rounds; "
      "%s\n",
      kPoints, kWidth, kHeight, kOurMoves, peerMoves, rounds, bench::ClockName());
  std::fflush(stdout);

  const std::string row = "200-point polygon, per move";
  bench::Table table("html_imagemap_bench");
  table.AddRow(row, "CreatePolygonRgn + PtInRegion", "microseconds per move", bench::Better::Lower, 1.0);
  int nDiffer = 0;
  for (int round = 0; round < rounds; ++round) {
    // The region's moves are points of the same path, spread over it.
    std::vector<POINT> peerPath;
    for (int i = 0; i < peerMoves; ++i)
      peerPath.push_back(ourPath[static_cast<size_t>((round * peerMoves + i) * 997 % kOurMoves)]);
    int nOurHits = 0, nPeerHits = 0;
    std::vector<bool> peerAnswers;
    const bench::RoundMs ms = bench::TimeInOrder(
        round,
        [&] {
          for (const POINT& p : ourPath) nOurHits += area.Contains(p.x, p.y) ? 1 : 0;
        },
        [&] {
          for (const POINT& p : peerPath) peerAnswers.push_back(RegionContains(area, p.x, p.y));
        });
    for (size_t i = 0; i < peerPath.size(); ++i) {
      nPeerHits += peerAnswers[i] ? 1 : 0;
      if (bool(area.Contains(peerPath[i].x, peerPath[i].y)) != peerAnswers[i]) ++nDiffer;
    }
    table.Add(row, round, ms.ours * 1000 / kOurMoves, ms.peer * 1000 / peerMoves);
    table.PrintRound(round);
    std::printf("  hits: ours %d of %d, region %d of %d\n", nOurHits, kOurMoves, nPeerHits, peerMoves);
  }
  if (nDiffer > 0) std::printf("the answers differ at %d points\n", nDiffer);
  table.Print();
  return nDiffer > 0 ? 1 : 0;
}
