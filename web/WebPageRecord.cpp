/*
 * Tears down a cached page record: deletes its elements and every image it maps, then empties its
 * remaining containers.
 */
#include "web/WebPageRecord.h"

#include "html/HtmlElement.h"
#include "html/WebImage.h"

CWebPageRecord::CWebPageRecord() = default;

CWebPageRecord::~CWebPageRecord() {
  for (int i = 0; i < elements.GetSize(); ++i) delete elements.GetAt(i);
  elements.RemoveAll();
  anchors.clear();
  for (auto& [url, pImage] : images) delete pImage;
  images.clear();
  imageMaps.RemoveAll();
  links.clear();
  formElements.clear();
}
