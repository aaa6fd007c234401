#pragma once
// CSplitterWnd: a static splitter. Its panes are child windows with ids
// IdFromRowCol(row, col) laid out in rows and columns; the bars between them
// can be dragged. A pane may itself be a splitter (nested splitters).

#include <vector>

#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Wnd.h"

#define SPLS_DYNAMIC_SPLIT 0x0001
#define SPLS_INVERT_TRACKER 0x0002

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)

 public:
  CSplitterWnd();
  ~CSplitterWnd() override;

  // nID is the splitter's own id: AFX_IDW_PANE_FIRST in a frame, or the
  // IdFromRowCol of its place in a parent splitter.
  BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                    UINT nID = AFX_IDW_PANE_FIRST);
  // Makes a view of pViewClass in the pane, sized sizeInit.
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  CWnd* GetPane(int row, int col) const;
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
  void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
  // Places the panes and bars from the current sizes.
  virtual void RecalcLayout();

  // Dragging a bar: the new position of the bar between row and row + 1
  // (column and column + 1) in client coordinates. A derived class may limit
  // it (minimum pane sizes) before calling the base.
  virtual void TrackRowSize(int y, int row);
  virtual void TrackColumnSize(int x, int col);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

  struct CRowColInfo {
    int nMinSize;
    int nIdealSize;
    int nCurSize;
  };
  int m_nRows = 0;
  int m_nCols = 0;
  int m_cxSplitter = 6;
  int m_cySplitter = 6;
  std::vector<CRowColInfo> m_rowInfo;
  std::vector<CRowColInfo> m_colInfo;

  DECLARE_MESSAGE_MAP()

 private:
  int m_nTrackRow = -1;
  int m_nTrackCol = -1;
  // The bar under point: a row index in *pRow or a column index in *pCol.
  bool HitBar(CPoint point, int* pRow, int* pCol) const;
};
