#pragma once
// What the web settings hold besides their own stores: the bookmark list
// (web/Bookmarks.h); the built-in images and the colour quantiser are the
// HTML engine's (html/WebImage.h, html/Ditherer.h).

#include "html/Ditherer.h"
#include "html/WebImage.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"
#include "web/store/Bookmarks.h"
