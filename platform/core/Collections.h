#pragma once
// The framework's collection classes: lists, arrays and maps.

#include "platform/core/Array.h"
#include "platform/core/List.h"
#include "platform/core/Map.h"
