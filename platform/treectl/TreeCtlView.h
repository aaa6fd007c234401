#pragma once
// Inside the tree-control library: the Qt side of a "PCTREE" window. A
// QTreeView over a flat list model of the rows; the view draws each row
// itself (indent, lines, image, text) and keeps selection and caret in the
// nodes, so that selecting, inserting and scrolling stay cheap at any size.

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QTreeView>

#include <string>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/core/WinTypes.h"
#include "platform/treectl/TreeCtlTypes.h"
#include "platform/treectl/TreeStore.h"

class CWnd;
class CTreeCtlView;

class CTreeCtlModel : public QAbstractListModel {
 public:
  CTreeCtlModel(CTreeCtlView* view, CTreeStore* store);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void BeginInsert(int first, int count) { beginInsertRows(QModelIndex(), first, first + count - 1); }
  void EndInsert() { endInsertRows(); }
  void BeginRemove(int first, int count) { beginRemoveRows(QModelIndex(), first, first + count - 1); }
  void EndRemove() { endRemoveRows(); }
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }

 private:
  CTreeStore* m_store;
};

class CTreeCtlView : public QTreeView {
 public:
  CTreeCtlView(QWidget* parent, HWND hWnd, DWORD dwStyle);
  ~CTreeCtlView() override;

  // The control of a window, or null when hWnd is no "PCTREE" window.
  static CTreeCtlView* Of(HWND hWnd);

  CTreeStore& Store() { return m_store; }
  HWND Handle() const { return m_hWnd; }
  bool Multi() const;

  // Structure. Insert and Remove return 0, or -1 while the display
  // callback runs, -2 when memory runs out.
  int Insert(PCTNODE parent, size_t k, const PCTNODELIST__& list, int count);
  int Remove(PCTNODE node, bool withSelf);
  int RemoveAll();
  // Something shown changed: repaint (not from inside the display callback).
  void Changed();

  // Looks.
  void SetImageCell(int cx, int cy);
  void SetTreeLines(bool bLines);
  void SetSpacingA(int n);
  void SetSpacingB(int n);
  int Indent() const;
  int RootIndent() const { return m_nRootIndent; }
  void SetIndents(int nIndent, int nRootIndent);
  void SetTypeAheadTimeout(int ms) { m_nTypeAheadMs = ms; }
  void SetDefaultTextColor(COLORREF cr);
  int AddImage(int index, int tag, const QPixmap& first, const QPixmap& second);
  int AddFont(const QFont& font);
  void SetControlFont(const QFont& font);
  int ImageCount() const { return static_cast<int>(m_images.size()); }
  int FontCount() const { return static_cast<int>(m_fonts.size()); }

  void SetNotify(PCTNOTIFYPROC pfn, void* pUser);
  void SetDisplay(PCTDISPLAYPROC pfn, void* pUser);

  // Selection and caret as the program sets them: no notification.
  void Select(PCTNODE node, bool bSelect);
  bool SelectEvery(bool bSelect);
  PCTNODE Caret() const { return m_caret; }
  void SetCaret(PCTNODE node);
  int TopIndex();
  void SetTopIndex(int row);
  // HitTest in viewport coordinates; the event node is set.
  bool HitTest(const QPoint& pt);
  void SetDropTarget(PCTNODE node, bool bScroll);

  // The window's mouse and key messages, as its class handles them (a
  // subclass's handler reaches this through Default()): true when the
  // control took the message. Points are the window's client coordinates.
  bool OnInputMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_GETDLGCODE: arrows and characters, and Enter (activation).
  UINT DialogCode(const MSG* pMsg) const;

  // The last notification or hit test.
  PCTNODE m_eventNode = nullptr;
  bool m_bEventOnLabel = false;
  int m_nEventReason = PCTR_NONE;

  // The window object that CreateTreeWindow made, while it has no handle
  // any more (subclassed away); freed with the control.
  CWnd* m_pCreator = nullptr;

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  struct Image {
    QPixmap first;
    QPixmap second;  // while expanded; null: the first
    int tag = 0;
  };

  void PaintRow(QPainter* p, const QRect& rowRect, int row);
  void PaintLines(QPainter* p, PCTNODE node, const QRect& r, int imageX);
  const QFont& FontOf(PCTNODE node) const;
  // The left edge of a node's image cell and of its text, in viewport
  // coordinates.
  int ImageX(PCTNODE node) const;
  int TextX(PCTNODE node) const;
  QRect LabelRect(PCTNODE node, int row);
  void UpdateMetrics();
  void UpdateColumnWidth();
  int PageRows() const;
  void ScrollToRow(int row);
  // Clears the references into a subtree that goes.
  void Forget(PCTNODE node, bool withSelf);

  // The user's actions: select, move the caret, then report.
  bool ButtonDown(bool bRight, const QPoint& pos, bool bCtrl, bool bShift);
  bool DoubleClick(const QPoint& pos, bool bCtrl, bool bShift);
  void PointerMove(const QPoint& pos, bool bLeftDown);
  bool KeyDown(UINT vk, bool bCtrl, bool bShift);
  bool Char(BYTE ch);
  void ClickSelect(PCTNODE node, bool bCtrl, bool bShift, int reason);
  void KeyMove(int row, bool bCtrl, bool bShift);
  bool SelectOnly(PCTNODE node);
  bool SelectRange(PCTNODE from, PCTNODE to, bool bKeepOthers);
  bool MoveCaret(PCTNODE node);
  bool TypingAhead() const;
  // Calls the notification function with the event node set; false when the
  // control went away meanwhile.
  bool Notify(int code, PCTNODE node, int reason, bool onLabel);

  HWND m_hWnd;
  DWORD m_dwStyle;
  CTreeStore m_store;
  CTreeCtlModel* m_model;

  std::vector<Image> m_images;
  std::vector<QFont> m_fonts;
  int m_nImageCx = 0;
  int m_nImageCy = 0;
  bool m_bLines = false;
  int m_nSpacingA = 4;
  int m_nSpacingB = 1;
  int m_nIndent = -1;  // -1: from the image cell
  int m_nRootIndent = 0;
  int m_nRowHeight = 16;
  COLORREF m_crDefault = kPctDefaultColor;
  int m_nWidest = 0;  // the widest row drawn so far
  bool m_bWidthPending = false;

  PCTNOTIFYPROC m_pfnNotify = nullptr;
  void* m_pNotifyUser = nullptr;
  PCTDISPLAYPROC m_pfnDisplay = nullptr;
  void* m_pDisplayUser = nullptr;
  bool m_bInDisplay = false;

  PCTNODE m_caret = nullptr;
  PCTNODE m_anchor = nullptr;
  PCTNODE m_dropTarget = nullptr;
  PCTNODE m_pressNode = nullptr;  // left button down here, not dragged yet
  QPoint m_pressPos;

  int m_nTypeAheadMs = 0;
  std::string m_typed;  // bytes typed so far
  QElapsedTimer m_typedTimer;
  Qt::KeyboardModifiers m_keyMods;  // of the key event being handled
};
