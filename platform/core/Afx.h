#pragma once
// The platform layer's core in one include, as system code expects it.

#include "platform/core/WinTypes.h"
#include "platform/core/String.h"
#include "platform/core/StringTable.h"
#include "platform/core/CoreApp.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/WinError.h"
#include "platform/core/Registry.h"
