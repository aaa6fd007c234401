#pragma once
// Rows go into the FTP window's tree and list through node lists of at most
// 512 entries, so that a large directory takes few inserts.

#include <functional>

#include "controls/NodeCtrl.h"

inline constexpr int kFtpNodeBatch = 512;

// Inserts nCount rows, filled one by one by fill(list, entry, row) (FALSE
// stops), through insert(count, list) in batches of at most 512. FALSE when
// a list cannot be made or filled, or an insert fails; the rows of the
// batches before stay.
BOOL FtpInsertInBatches(CNodeCtrl& ctrl, int nCount,
                        const std::function<BOOL(PCTNODELIST pList, int nEntry, int nRow)>& fill,
                        const std::function<int(int nBatch, PCTNODELIST pList)>& insert);

// The list font of the FTP panes: the system font's description, 2 lower,
// normal weight, fixed pitch, "Courier New". The caller owns it.
HFONT FtpCreateListFont();
