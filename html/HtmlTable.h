#pragma once
// CHtmlTable: the element of a TABLE. It owns its cells and the elements in
// them; the table itself belongs to the list that holds it.

#include "html/HtmlElement.h"

class CHtmlTable : public CHtmlElement {
 public:
  CHtmlTable() : CHtmlElement(TAG_TABLE) {}
  CHtmlElement* Clone() override;
};
