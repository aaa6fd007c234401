// The list control's model-backed mode (LVS_OWNERDATA), on which the long
// lists of the service windows stand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/WidgetBridge.h"

namespace {

// The two column texts of one row: subject in column 0 and size in column 1.
struct Row {
  std::string subject;
  std::string size;
};

// The list's parent: serves rows from its own array and records what the
// list tells it.
class COwnerWnd : public CWnd {
 public:
  std::vector<Row> m_rows;
  // Logs one entry per text request, duplicates included.
  std::vector<int> m_asked;  // rows whose text was asked
  // The itemID of each WM_DRAWITEM, in the order received.
  std::vector<UINT> m_drawn;
  std::vector<std::string> m_notes;
  // The last cache hint's first and last row; it stays -1, -1 until a hint arrives.
  std::pair<int, int> m_hint{-1, -1};
  // Zero leaves the measured height alone.
  int m_nRowHeight = 0;

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    switch (hdr->code) {
      // Column 0 gets the subject and any other column gets the size. The text is cut to
      // cchTextMax, and requests without LVIF_TEXT are not logged.
      case LVN_GETDISPINFO: {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(lParam);
        const Row& r = m_rows[static_cast<size_t>(di->item.iItem)];
        if (di->item.mask & LVIF_TEXT) {
          m_asked.push_back(di->item.iItem);
          const std::string& s = di->item.iSubItem == 0 ? r.subject : r.size;
          std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "%s", s.c_str());
        }
        return TRUE;
      }
      case LVN_ODCACHEHINT: {
        auto* ch = reinterpret_cast<NMLVCACHEHINT*>(lParam);
        m_hint = {ch->iFrom, ch->iTo};
        return TRUE;
      }
      case LVN_ODFINDITEM: {
        auto* fi = reinterpret_cast<NMLVFINDITEM*>(lParam);
        *pResult = -1;
        for (size_t i = static_cast<size_t>(fi->iStart + 1); i < m_rows.size(); ++i) {
          if (m_rows[i].subject.rfind(fi->lvfi.psz, 0) == 0) {
            *pResult = static_cast<LRESULT>(i);
            break;
          }
        }
        return TRUE;
      }
      case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
        // Logs the low two state bits as old>new; LVIS_FOCUSED is 1 and LVIS_SELECTED is 2, so 3
        // means both.
        m_notes.push_back("changed " + std::to_string(nm->iItem) + " " + std::to_string(nm->uOldState & 3) +
                          ">" + std::to_string(nm->uNewState & 3));
        return TRUE;
      }
      case LVN_ODSTATECHANGED: {
        auto* od = reinterpret_cast<NMLVODSTATECHANGE*>(lParam);
        // A change to a whole range is logged as one entry, first-last, with the same state bits.
        m_notes.push_back("range " + std::to_string(od->iFrom) + "-" + std::to_string(od->iTo) + " " +
                          std::to_string(od->uOldState & 3) + ">" + std::to_string(od->uNewState & 3));
        return TRUE;
      }
      case NM_CLICK:
        m_notes.push_back("click " + std::to_string(reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem));
        return TRUE;
      default:
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
  }
  // Only records the row; nothing is drawn.
  afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT lpDIS) { m_drawn.push_back(lpDIS->itemID); }
  afx_msg void OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMIS) {
    if (m_nRowHeight) lpMIS->itemHeight = static_cast<UINT>(m_nRowHeight);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

// A list that sees its rows' button presses first, as a drag source does.
class CDragList : public CListCtrl {
 public:
  // HitTest runs on the press before the default handling, using client coordinates.
  std::vector<int> m_pressed;  // the row under each press
  afx_msg void OnLButtonDown(UINT, CPoint point) {
    m_pressed.push_back(HitTest(point));
    Default();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDragList, CListCtrl)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class OwnerDataListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Row i has subject "message i" and size i * 7; for example, row 31337 has size 219359.
    for (int i = 0; i < 50000; ++i)
      m_owner.m_rows.push_back(Row{"message " + std::to_string(i), std::to_string(i * 7)});
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "mail", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    m_owner.ShowWindow(SW_SHOW);
  }
  void TearDown() override { m_owner.DestroyWindow(); }
  void Make(DWORD dwExtra) {
    ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | dwExtra,
                              CRect(0, 0, 380, 280), &m_owner, 2001));
    m_list.InsertColumn(0, "Subject", LVCFMT_LEFT, 200);
    m_list.InsertColumn(1, "Size", LVCFMT_RIGHT, 80);
    // Only the count is given; every row's text comes from the parent through LVN_GETDISPINFO.
    m_list.SetItemCount(50000);
  }
  QTreeView* View() { return dynamic_cast<QTreeView*>(AfxWidgetFromHandle(m_list.m_hWnd)); }
  void ClickRow(int row) {
    QTreeView* v = View();
    QRect r = v->visualRect(v->model()->index(row, 0));
    // A point 5 pixels in from the row's left edge, at its vertical centre.
    QPoint at(r.left() + 5, r.center().y());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, v->viewport()->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(v->viewport(), &e);
    }
  }
  COwnerWnd m_owner;
  CDragList m_list;
};

TEST_F(OwnerDataListTest, RowsAreAskedOnlyAsTheyAreShown) {
  Make(0);
  EXPECT_EQ(m_list.GetItemCount(), 50000);
  m_owner.m_asked.clear();
  View()->grab();
  ASSERT_FALSE(m_owner.m_asked.empty());
  // Only the rows that fit in 280 pixels are asked for, all below 40. The cache hint covers them,
  // starting at row 0.
  EXPECT_LT(*std::max_element(m_owner.m_asked.begin(), m_owner.m_asked.end()), 40);
  EXPECT_EQ(m_owner.m_hint.first, 0);
  EXPECT_GT(m_owner.m_hint.second, 5);
  EXPECT_LT(m_owner.m_hint.second, 40);
  // Reading one row's text asks the parent for just that row: 31337 * 7 = 219359.
  EXPECT_STREQ(m_list.GetItemText(31337, 1), "219359");
  // Scrolled to the end, only the last rows are asked for.
  m_list.EnsureVisible(49999, FALSE);
  m_owner.m_asked.clear();
  View()->grab();
  ASSERT_FALSE(m_owner.m_asked.empty());
  EXPECT_GT(*std::min_element(m_owner.m_asked.begin(), m_owner.m_asked.end()), 49950);
  EXPECT_EQ(m_owner.m_hint.second, 49999);
  EXPECT_GT(m_list.GetTopIndex(), 49950);
  // The parent sorts its own rows.
  EXPECT_FALSE(m_list.SortItems([](LPARAM, LPARAM, LPARAM) { return 0; }, 0));
  LVFINDINFO find{LVFI_STRING | LVFI_PARTIAL, "message 4999", 0, {0, 0}, 0};
  // The partial search from row 100 is answered by the parent's LVN_ODFINDITEM handler.
  EXPECT_EQ(m_list.FindItem(&find, 100), 4999);
}

TEST_F(OwnerDataListTest, OwnerDrawnRowsAreDrawnOnlyWhereShown) {
  m_owner.m_nRowHeight = 19;
  Make(LVS_OWNERDRAWFIXED);
  m_owner.m_asked.clear();
  View()->grab();
  ASSERT_FALSE(m_owner.m_drawn.empty());
  EXPECT_LT(m_owner.m_drawn.size(), 20u);  // 280 pixels of 19-pixel rows, less the header
  EXPECT_TRUE(m_owner.m_asked.empty());    // the parent draws: no texts are asked
  CRect rc;
  ASSERT_TRUE(m_list.GetItemRect(2, &rc, LVIR_BOUNDS));
  // Every row takes the 19-pixel height that the parent's OnMeasureItem gives.
  EXPECT_EQ(rc.Height(), 19);
}

TEST_F(OwnerDataListTest, SelectionIsReportedByRowAndByRange) {
  Make(0);
  // Row 7 gets selection and focus as a single change. Selecting all then reports two ranges that
  // skip row 7. Clearing reports one range over all rows. Focusing row 9 takes focus from row 7,
  // which is left focused only (1>0).
  struct Step {
    int item;
    UINT state, mask;
    std::vector<std::string> notes;
  } steps[] = {
      {7, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, {"changed 7 0>3"}},
      {-1, LVIS_SELECTED, LVIS_SELECTED, {"range 0-6 0>2", "range 8-49999 0>2"}},
      {-1, 0, LVIS_SELECTED, {"range 0-49999 2>0"}},
      {9, LVIS_FOCUSED, LVIS_FOCUSED, {"changed 7 1>0", "changed 9 0>1"}},
  };
  for (const Step& s : steps) {
    m_owner.m_notes.clear();
    m_list.SetItemState(s.item, s.state, s.mask);
    EXPECT_EQ(m_owner.m_notes, s.notes) << s.item;
  }
  m_list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
  // All 50000 rows are selected, so the next selected row after 123 is 124.
  EXPECT_EQ(m_list.GetSelectedCount(), 50000u);
  EXPECT_EQ(m_list.GetNextItem(123, LVNI_SELECTED), 124);
  EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), 9);
  m_list.SetItemState(-1, 0, LVIS_SELECTED);
  m_list.SetItemState(10, LVIS_SELECTED, LVIS_SELECTED);
  m_list.SetItemState(12, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(m_list.GetSelectedCount(), 2u);
  EXPECT_EQ(m_list.GetNextItem(10, LVNI_SELECTED), 12);
  EXPECT_EQ(m_list.GetNextItem(12, LVNI_SELECTED), -1);

  // Rows inserted and deleted move the selection without reports.
  m_owner.m_notes.clear();
  // The insert shifts selected row 12 to 13. The delete removes selected row 10 and shifts 13 back
  // to 12. Focus on row 9 lies before both and stays put; neither change is reported.
  m_list.InsertItem(11, "");
  EXPECT_EQ(m_list.GetItemCount(), 50001);
  EXPECT_EQ(m_list.GetNextItem(10, LVNI_SELECTED), 13);
  m_list.DeleteItem(10);
  EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 12);
  EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), 9);
  EXPECT_TRUE(m_owner.m_notes.empty());
  // The only selected row, 12, lies past the new count, and nothing is reported.
  m_list.SetItemCount(5);
  EXPECT_EQ(m_list.GetSelectedCount(), 0u);
  EXPECT_TRUE(m_owner.m_notes.empty());
}

TEST_F(OwnerDataListTest, ClicksReachTheWindowObjectFirstInClientCoordinates) {
  Make(0);
  ClickRow(3);
  ClickRow(5);
  EXPECT_EQ(m_list.m_pressed, (std::vector<int>{3, 5}));
  // Each click reports the selection change before the click. Clicking row 5 first clears row 3.
  std::vector<std::string> want = {"changed 3 0>3", "click 3", "changed 3 3>0", "changed 5 0>3", "click 5"};
  EXPECT_EQ(m_owner.m_notes, want);
  EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 5);
}

}  // namespace
