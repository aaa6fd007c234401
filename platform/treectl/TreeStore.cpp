/*
 * Keeps the nodes of one tree control and their depth-first row order. Nodes come from blocks of
 * 256, or from a free list of nodes that went. Each insertion runs in two steps: Prepare does
 * every allocation, then Commit links the nodes in without allocating. Removal drops the
 * contiguous row span that SubtreeRows reports. Cached row numbers are trusted only below
 * m_nValid, and RowOf renumbers the rest on demand. m_nSelected counts the set selection flags, so
 * selection calls can return early without a scan.
 */
#include "platform/treectl/TreeStore.h"

#include <algorithm>
#include <new>

CTreeStore::~CTreeStore() { Clear(); }

// A foreign or null node gives -1. Otherwise the cached row is used if the array really holds the
// node there. If not, every row from m_nValid on is renumbered in one pass, so later lookups are
// direct until the next change.
int CTreeStore::RowOf(PCTNODE node) {
  if (!Owns(node)) return -1;
  // A negative cached row becomes a huge size_t and fails the bound test below, instead of
  // indexing out of range.
  auto row = static_cast<size_t>(node->row);
  if (row < m_rows.size() && m_rows[row] == node) return node->row;
  for (size_t i = m_nValid; i < m_rows.size(); ++i) m_rows[i]->row = static_cast<int>(i);
  m_nValid = m_rows.size();
  return node->row;
}

PCTNODE CTreeStore::NextSibling(PCTNODE node) const {
  const std::vector<PCTNODE>& sibs = SiblingsOf(node);
  // sib is kept current by Commit and Remove, so the next sibling is simply the next index. Past
  // the last sibling this gives null.
  auto next = static_cast<size_t>(node->sib) + 1;
  return next < sibs.size() ? sibs[next] : nullptr;
}

// Inserting before an existing sibling takes that sibling's row. Appending goes after the parent's
// whole subtree. For example, a parent at row 4 with 6 descendants gives row 11. Appending at top
// level goes after every row.
int CTreeStore::InsertRow(PCTNODE parent, size_t k) {
  const std::vector<PCTNODE>& sibs = parent ? parent->children : m_roots;
  if (k < sibs.size()) return RowOf(sibs[k]);
  if (!parent) return Count();
  return RowOf(parent) + 1 + parent->descendants;
}

// Reused nodes come back last-in first-out. m_nBlockUsed starts at kNodeBlock, so the first call
// allocates a block. Blocks are never reallocated, so node pointers stay fixed until Clear.
PCTNODE CTreeStore::NewNode() {
  if (!m_freeNodes.empty()) {
    PCTNODE n = m_freeNodes.back();
    m_freeNodes.pop_back();
    return n;
  }
  if (m_nBlockUsed == kNodeBlock) {
    m_nodeBlocks.push_back(std::make_unique<PCTNODE__[]>(kNodeBlock));
    m_nBlockUsed = 0;
  }
  return &m_nodeBlocks.back()[m_nBlockUsed++];
}

// Assigning a fresh node clears owner, so Owns rejects a handle to a freed node.
void CTreeStore::FreeNode(PCTNODE n) {
  // As a new node, but with the room of its text and children kept.
  std::string text = std::move(n->text);
  std::vector<PCTNODE__*> children = std::move(n->children);
  text.clear();
  children.clear();
  *n = PCTNODE__{};
  n->text = std::move(text);
  n->children = std::move(children);
  // If the free list cannot grow, the node stays unused in its block until Clear.
  try {
    m_freeNodes.push_back(n);
  } catch (const std::bad_alloc&) {
    // Not used again; its block still frees it.
  }
}

// Every step that can throw is here. On any exception the nodes made so far go back to the free
// list and the exception is passed on, with nothing linked in.
CTreeStore::Prepared CTreeStore::Prepare(PCTNODE parent, const PCTNODELIST__::Entry* entries, int count) {
  Prepared p;
  p.parent = parent;
  try {
    p.nodes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      PCTNODE n = NewNode();
      p.nodes.push_back(n);
      const PCTNODELIST__::Entry& e = entries[i];
      n->owner = this;
      n->parent = parent;
      n->data = e.data;
      n->text = e.text;
      n->image = e.image;
      n->font = e.font;
      n->color = e.color;
      n->level = parent ? parent->level + 1 : 0;
    }
    // Room grows geometrically, so that filling in blocks stays linear.
    auto makeRoom = [count](std::vector<PCTNODE>& v) {
      size_t need = v.size() + static_cast<size_t>(count);
      // Asking for at least double the capacity keeps repeated small inserts amortised. For
      // example, capacity 100, size 100 and count 3 reserve 200, not 103.
      if (need > v.capacity()) v.reserve(std::max(need, 2 * v.capacity()));
    };
    makeRoom(parent ? parent->children : m_roots);
    makeRoom(m_rows);
  } catch (...) {
    for (PCTNODE n : p.nodes) FreeNode(n);
    throw;
  }
  return p;
}

void CTreeStore::Commit(Prepared& prepared, size_t k, int row) noexcept {
  PCTNODE parent = prepared.parent;
  std::vector<PCTNODE>& sibs = parent ? parent->children : m_roots;
  // k is clamped here as in InsertRow, so an index past the end appends.
  k = std::min(k, sibs.size());
  auto count = static_cast<int>(prepared.nodes.size());
  // Both arrays have room (Prepare), so neither insert allocates.
  auto sibAt = sibs.insert(sibs.begin() + static_cast<std::ptrdiff_t>(k), prepared.nodes.size(), nullptr);
  auto rowAt = m_rows.insert(m_rows.begin() + row, prepared.nodes.size(), nullptr);
  for (int i = 0; i < count; ++i) {
    PCTNODE n = prepared.nodes[static_cast<size_t>(i)];
    n->row = row + i;
    sibAt[i] = n;
    rowAt[i] = n;
  }
  prepared.nodes.clear();
  // Siblings from k on have shifted, so their sib indices are rewritten.
  for (size_t i = k; i < sibs.size(); ++i) sibs[i]->sib = static_cast<int>(i);
  // Rows before the insertion point keep their numbers. For example, with m_nValid 50 and 3 rows
  // inserted at row 10, this gives 10, then 13: the new rows are correct and the shifted ones
  // after them are stale.
  m_nValid = std::min(m_nValid, static_cast<size_t>(row));
  if (m_nValid == static_cast<size_t>(row)) m_nValid = static_cast<size_t>(row + count);
  // Every ancestor's subtree grows by count. InsertRow and SubtreeRows rely on these counts.
  for (PCTNODE p = parent; p; p = p->parent) p->descendants += count;
}

// A subtree is contiguous in depth-first order. For example, a node at row 7 with 4 descendants
// gives first 7 and count 5 with itself, or first 8 and count 4 without.
void CTreeStore::SubtreeRows(PCTNODE node, bool withSelf, int* pFirst, int* pCount) {
  int row = RowOf(node);
  *pFirst = withSelf ? row : row + 1;
  *pCount = node->descendants + (withSelf ? 1 : 0);
}

void CTreeStore::Remove(PCTNODE node, bool withSelf, int first, int count) {
  // Without the node itself, the node is also an ancestor of the removed rows, so its own count
  // drops to 0 along with its ancestors' counts.
  PCTNODE top = withSelf ? node->parent : node;
  for (PCTNODE p = top; p; p = p->parent) p->descendants -= count;
  if (withSelf) {
    std::vector<PCTNODE>& sibs = node->parent ? node->parent->children : m_roots;
    auto at = static_cast<size_t>(node->sib);
    sibs.erase(sibs.begin() + static_cast<std::ptrdiff_t>(at));
    for (size_t i = at; i < sibs.size(); ++i) sibs[i]->sib = static_cast<int>(i);
  } else {
    node->children.clear();
  }
  auto begin = m_rows.begin() + first;
  auto end = begin + count;
  for (auto it = begin; it != end; ++it) {
    // The selected count is adjusted before FreeNode resets the flag.
    if ((*it)->selected) --m_nSelected;
    FreeNode(*it);
  }
  m_rows.erase(begin, end);
  m_nValid = std::min(m_nValid, static_cast<size_t>(first));
}

// The free list points into the blocks, so both go together. Every node handle of this store
// dangles afterwards. Resetting m_nBlockUsed makes the next NewNode start a new block.
void CTreeStore::Clear() {
  m_freeNodes.clear();
  m_nodeBlocks.clear();
  m_nBlockUsed = kNodeBlock;
  m_rows.clear();
  m_roots.clear();
  m_nValid = 0;
  m_nSelected = 0;
}

bool CTreeStore::SetSelected(PCTNODE node, bool bSelect) {
  if (node->selected == bSelect) return false;
  node->selected = bSelect;
  m_nSelected += bSelect ? 1 : -1;
  return true;
}

bool CTreeStore::ClearSelection(PCTNODE keep) {
  // Returns early when nothing is selected, or when keep is the only selected node.
  if (m_nSelected == 0 || (m_nSelected == 1 && keep && keep->selected)) return false;
  bool changed = false;
  for (PCTNODE n : m_rows) {
    if (n->selected && n != keep) {
      n->selected = false;
      changed = true;
    }
  }
  m_nSelected = keep && keep->selected ? 1 : 0;
  return changed;
}

bool CTreeStore::SelectEvery() {
  // Comparing counts is enough because m_nSelected tracks every flag change.
  if (m_nSelected == Count()) return false;
  for (PCTNODE n : m_rows) n->selected = true;
  m_nSelected = Count();
  return true;
}

PCTNODE CTreeStore::NextSelectedFrom(int row) const {
  if (m_nSelected == 0) return nullptr;
  // A negative row starts the search at row 0.
  for (size_t i = static_cast<size_t>(std::max(row, 0)); i < m_rows.size(); ++i) {
    if (m_rows[i]->selected) return m_rows[i];
  }
  return nullptr;
}
