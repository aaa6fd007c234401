#pragma once
// CFolderTreeCtrl: the user folders of a mailbox's folder tree as rows of
// the tree control, each with the picture of its kind (Inbox, Outbox,
// SentMsg, Trash, any other folder) and, for Inbox, Trash and the other
// folders, a second picture while the folder carries the new-mail mark.
// Server nodes are not shown. Each row carries its CFolderName.
//
// It serves the folder setup dialog, whose "&Delete" and "&Modify" buttons
// it enables for the folders the user may change, and is the base of the
// mail window's folder pane, which overrides the handlers.

#include "controls/NodeCtrl.h"
#include "platform/gdi/GdiObject.h"

class CFolderName;
class CMailFolderTree;

class CFolderTreeCtrl : public CNodeCtrl {
  DECLARE_DYNAMIC(CFolderTreeCtrl)

 public:
  // The pictures, by the tag each is registered with.
  enum FolderImage : int {
    imageInbox = 0,
    imageInboxMarked = 1,
    imageFolder = 2,
    imageFolderMarked = 3,
    imageOutbox = 4,
    imageTrash = 5,
    imageTrashMarked = 6,
    imageSentMsg = 7,
    imageCount = 8
  };

  CFolderTreeCtrl();
  // Frees the pictures and the font.
  ~CFolderTreeCtrl() override;

  // The base's set-up, then image size 20, tree mode, spacing 4, the
  // layout's indent for the top level too, type-ahead and the pictures.
  BOOL InitControl() override;
  // Enables the owner's "&Delete" and "&Modify" for a folder other than
  // Inbox, SentMsg, Outbox and Trash and disables them for those; 1 when no
  // folder is selected.
  int OnNodeSelect() override;
  int OnNodeActivate() override;

  // Loads the eight pictures and registers them in the order of the tags 0,
  // 1, 2, 3, 4, 7, 5, 6 (a failed registration counts as image 0). FALSE
  // when a picture could not be loaded.
  BOOL LoadBitmaps();
  // Rebuilds the rows from the tree's folder nodes, in its order, in the
  // mail settings' folder font and colour; selects the top row when nothing
  // is selected afterwards. The rows point into pTree, which must outlive
  // them (until the next fill or DeleteAllNodes). A failed library call
  // leaves the rows made so far.
  void FillFolders(CMailFolderTree* pTree);
  // The image index of a folder's picture (names compared ignoring case).
  int GetFolderImage(const CFolderName* pFolder, BOOL bMark) const;
  // The control's font from the mail settings' folder font; the font it
  // replaces is released.
  void SetFolderFont();

  // The window whose buttons OnNodeSelect updates; may be null.
  void SetOwnerWnd(CWnd* pOwner) { m_pOwner = pOwner; }
  CWnd* GetOwnerWnd() const { return m_pOwner; }
  // The folder node of the first selected row, or null.
  CFolderName* GetSelectedFolderName();

  // "Inbox", "SentMsg", "Outbox" and "Trash" (exact): the folders that can
  // be neither deleted nor renamed.
  static BOOL IsStandardFolder(const char* name);

 protected:
  CWnd* m_pOwner = nullptr;
  CBitmap m_bitmaps[imageCount];  // by tag
  int m_images[imageCount] = {};  // image index by tag
  CFont m_font;
};
