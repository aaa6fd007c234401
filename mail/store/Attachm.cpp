/*
 * Chooses the file that holds an attachment's bytes and makes independent copies of an attachment.
 * CreateFile either takes a numbered path through AllocateFileName or builds one from the received
 * name, adding digits until no existing file is hit. Clone copies the fields, gives the copy a
 * file of its own by the same route, and then copies the source file and any loaded bytes into it.
 */
#include "mail/store/Attachm.h"

#include <cstring>
#include <new>

#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "mail/store/StoreFiles.h"

IMPLEMENT_SERIAL(CAttachm, CObject, 0)

CAttachm::CAttachm() : headerLines(10) {}

CAttachm::~CAttachm() = default;

void CAttachm::AllocateFileName() {
  numberedName = 0;
  file = NextAttachmFilePath(name);
}

void CAttachm::CreateFile() {
  // If numberedName is 1 or ownName is 0, the received name is not used at all.
  if (numberedName == 1 || ownName == 0) {
    AllocateFileName();
    return;
  }
  if (name.IsEmpty()) return;
  // Only the last component of a received name is ever used, and only when
  // it is a plain name; anything else gets a numbered file.
  CString plain = StoredBaseName(name);
  if (!IsSafeStoreFileName(plain)) {
    AllocateFileName();
    return;
  }
  CString base = plain;
  CString ext;
  int dot = plain.ReverseFind('.');
  if (dot > 0) {
    base = plain.Left(dot);
    ext = plain.Mid(dot + 1);
  }
  // join puts the extension back after each base tried: base "report3" with extension "doc" gives
  // "report3.doc". A name with no dot, or with only a leading dot, keeps no separate extension.
  auto join = [&](const CString& b) { return ext.IsEmpty() ? b : b + "." + ext; };
  CString dir = GetAttachmDir();
  file = dir + join(base);
  // report.doc taken: report0.doc, report1.doc ... report9.doc, report10.doc,
  // report111.doc ...: each try drops the last character of the previous one.
  for (int n = 0; StoreFileExists(file); ++n) {
    // Gives up on the received name after 100000 tries or once the base grows past 200 characters,
    // and falls back to a numbered file.
    if (n >= 100000 || base.GetLength() > 200) {
      AllocateFileName();
      return;
    }
    if (n > 0) base = base.Left(base.GetLength() - 1);
    CString digits;
    digits.Format("%d", n);
    base += digits;
    // name follows the file actually chosen, so the attachment carries the name it is stored
    // under.
    name = join(base);
    file = dir + name;
  }
}

CAttachm* CAttachm::Clone(MailStoreResult& result) const {
  std::unique_ptr<CAttachm> copy(new (std::nothrow) CAttachm);
  if (!copy) {
    SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, IDS_MAIL_CANNOT_COPY_ATTACHMENT);
    return nullptr;
  }
  copy->name = name;
  copy->attachmentPart = attachmentPart;
  copy->charset = charset;
  copy->encoding = encoding;
  copy->size = size;
  if (!file.IsEmpty()) {
    copy->ownName = 1;
    copy->CreateFile();
    // An empty path means CreateFile chose nothing; the unique_ptr then frees the copy.
    if (copy->file.IsEmpty() || !CopyStoreFile(file, copy->file)) {
      SetMailStoreResult(&result, MailStoreStatus::CannotWrite, IDS_MAIL_CANNOT_COPY_ATTACHMENT);
      return nullptr;
    }
  }
  if (data) {
    // At least one byte is allocated, so a loaded attachment of size 0 still gives the copy
    // non-null data.
    copy->data.reset(new (std::nothrow) char[size > 0 ? size : 1]);
    if (!copy->data) {
      DeleteStoreFile(copy->file);
      SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, IDS_MAIL_CANNOT_COPY_ATTACHMENT);
      return nullptr;
    }
    if (size > 0) std::memcpy(copy->data.get(), data.get(), size);
  }
  copy->headerLines.AddTail(const_cast<CStringList*>(&headerLines));
  copy->removed = removed;
  return copy.release();
}
