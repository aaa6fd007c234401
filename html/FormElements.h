#pragma once
// Form field elements: INPUT, TEXTAREA and SELECT.

#include "html/HtmlElement.h"

class CInputElement : public CHtmlElement {
 public:
  CInputElement() : CHtmlElement(TAG_INPUT) {}
  CHtmlElement* Clone() override;
};

class CTextAreaElement : public CHtmlElement {
 public:
  CTextAreaElement() : CHtmlElement(TAG_TEXTAREA) {}
  CHtmlElement* Clone() override;
};

class CSelectElement : public CHtmlElement {
 public:
  CSelectElement() : CHtmlElement(TAG_SELECT) {}
  CHtmlElement* Clone() override;
};
