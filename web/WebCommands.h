#pragma once
// The menu command ids of the web window; the frame builds its menus from
// them and the view carries them out.

// Commands of the web window that the view carries out.
#define ID_WEB_GO_FORWARD 32817
#define ID_WEB_HOME_PAGE 32818
#define ID_WEB_HISTORY 32819
#define ID_WEB_SEARCH_PAGE 32924
#define ID_WEB_SAVE_IMAGE 32928
#define ID_WEB_ADD_LOCATION_TO_BOOKMARKS 32930
#define ID_WEB_TEXT_ONLY 32946
#define ID_WEB_TEXT_AND_GRAPHICS 32947
#define ID_WEB_DOCUMENT_SOURCE 33301
#define ID_WEB_RELOAD 33302
#define ID_WEB_ADD_TO_BOOKMARKS 33303
#define ID_WEB_OPEN_FILE 33304
#define ID_WEB_SAVE 33306
#define ID_WEB_PRINT 33307
#define ID_WEB_FIND 33308
#define ID_WEB_GO_TO_BOOKMARKS 33309
#define ID_WEB_GO_BACK 33312
#define ID_WEB_PREFERENCES 33314
#define ID_WEB_STOP 33315
#define ID_WEB_PAGE_SETUP 33400
#define ID_WEB_OPEN_LOCATION 33506
#define ID_WEB_OPEN_LOCATION_NEW_WINDOW 33510
// Bookmark entries of the Bookmarks menu take the ids above this one.
#define ID_WEB_FIRST_BOOKMARK 50000

// Commands of the frame.
#define ID_WEB_CLOSE_WINDOW 33316
#define ID_WEB_EXIT 32899
#define ID_WEB_EDIT_COPY 57634
#define ID_WEB_EDIT_CUT 57635
#define ID_WEB_EDIT_PASTE 57637
#define ID_WEB_EDIT_UNDO 57643
#define ID_WEB_EDIT_SELECT_ALL 33429
