#pragma once
// A document, frame or view class that stands in for a service window not
// built yet: it makes an empty window of the right kind, so that the
// service's template, its menu command and its window limit work.

#include "platform/core/Object.h"

#define WENDARO_STANDIN_CLASS(name, base) \
  class name : public base {              \
    DECLARE_DYNCREATE(name)               \
  };
