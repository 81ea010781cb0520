// Items dropped on a web view stay the page's: its HTML5 drag and drop works as in any browser,
// while the engine's own handling, which opens a dropped file or link as a new page, is off.
#pragma once

#include <webkit2/webkit2.h>

namespace deskview::gtk {

// Lives as long as `view`.
void keep_dropped_items_in_page(WebKitWebView* view);

}  // namespace deskview::gtk
