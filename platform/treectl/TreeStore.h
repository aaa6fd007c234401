#pragma once
// Inside the tree-control library: the nodes of one control and their rows,
// without any window. Rows are the nodes in depth-first order, kept in one
// array; a node's cached row is trusted only when the array agrees, and
// rows after a change are numbered again lazily, so that inserting or
// deleting in blocks stays linear. The store makes and frees its nodes.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/treectl/TreeCtlTypes.h"

// No colour of its own (CLR_DEFAULT).
constexpr COLORREF kPctDefaultColor = 0xFF000000;

struct PCTNODE__ {
  const void* owner = nullptr;  // the store; cleared when the node goes
  PCTNODE__* parent = nullptr;
  std::vector<PCTNODE__*> children;
  void* data = nullptr;
  std::string text;
  int sib = 0;          // index among its siblings
  int row = 0;          // cached row
  int level = 0;        // 0: top level
  int descendants = 0;  // nodes below it
  int image = -1;
  int font = -1;
  COLORREF color = kPctDefaultColor;
  bool selected = false;
};

struct PCTNODELIST__ {
  struct Entry {
    std::string text;
    void* data = nullptr;
    int image = -1;
    int font = -1;
    COLORREF color = kPctDefaultColor;
  };
  std::vector<Entry> entries;
};

class CTreeStore {
 public:
  CTreeStore() = default;
  ~CTreeStore();
  CTreeStore(const CTreeStore&) = delete;
  CTreeStore& operator=(const CTreeStore&) = delete;

  int Count() const { return static_cast<int>(m_rows.size()); }
  PCTNODE At(int row) const { return row >= 0 && row < Count() ? m_rows[row] : nullptr; }
  bool Owns(PCTNODE node) const { return node && node->owner == this; }
  // The row of a node of this store; -1 for null or another store's node.
  int RowOf(PCTNODE node);
  const std::vector<PCTNODE>& Roots() const { return m_roots; }
  const std::vector<PCTNODE>& SiblingsOf(PCTNODE node) const {
    return node->parent ? node->parent->children : m_roots;
  }
  PCTNODE NextSibling(PCTNODE node) const;

  // Where count new nodes go as children of parent (null: top level) at
  // sibling index k (clamped): the row of the first one.
  int InsertRow(PCTNODE parent, size_t k);
  // Inserting takes two steps, so that a failure leaves nothing half done:
  // Prepare makes the nodes and the room for them (it may throw
  // std::bad_alloc), Commit links them in at sibling index k and the row
  // that InsertRow gave, and cannot fail.
  struct Prepared {
    PCTNODE parent = nullptr;
    std::vector<PCTNODE> nodes;  // the store's, not linked in yet
  };
  Prepared Prepare(PCTNODE parent, const PCTNODELIST__::Entry* entries, int count);
  void Commit(Prepared& prepared, size_t k, int row) noexcept;
  // The rows of a node's subtree: with the node itself or its descendants
  // only.
  void SubtreeRows(PCTNODE node, bool withSelf, int* pFirst, int* pCount);
  // Removes those rows (SubtreeRows gave them) and frees their nodes.
  void Remove(PCTNODE node, bool withSelf, int first, int count);
  void Clear();

  int SelectedCount() const { return m_nSelected; }
  // Sets a node's flag; true when it changed.
  bool SetSelected(PCTNODE node, bool bSelect);
  // Clears every flag but keep's; true when any changed.
  bool ClearSelection(PCTNODE keep = nullptr);
  // Sets the flag of every node; true when any changed.
  bool SelectEvery();
  // The first selected node at or after a row, or null.
  PCTNODE NextSelectedFrom(int row) const;

 private:
  // Nodes are made in blocks, not one by one: a node that goes returns to
  // a free list (its text's room kept for the next); Clear frees the blocks.
  PCTNODE NewNode();
  void FreeNode(PCTNODE node);
  static constexpr size_t kNodeBlock = 256;
  std::vector<std::unique_ptr<PCTNODE__[]>> m_nodeBlocks;
  size_t m_nBlockUsed = kNodeBlock;  // nodes handed out of the last block
  std::vector<PCTNODE> m_freeNodes;

  std::vector<PCTNODE> m_roots;
  std::vector<PCTNODE> m_rows;
  size_t m_nValid = 0;  // rows below this have correct cached rows
  int m_nSelected = 0;
};
