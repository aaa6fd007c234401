#pragma once
// The platform layer's core in one include, as system code expects it.

#include "platform/core/WinTypes.h"
#include "platform/core/String.h"
#include "platform/core/StringTable.h"
#include "platform/core/CoreApp.h"
#include "platform/core/Object.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Time.h"
#include "platform/core/File.h"
#include "platform/core/Archive.h"
#include "platform/core/Collections.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/WinError.h"
#include "platform/core/Registry.h"
