#pragma once
// The item pages: "itemlist" (every item with its prices, tax and stock, and links to edit and
// delete it) and "itemprop" (a new item or an existing one). The form saves through the items
// layer's SaveItem, so the web keeps the checks of the desktop item window.
//
// Thread safety: the handlers run on the connection thread of their request.

class LWebRequest;

void HandleItemList(LWebRequest& request);
void HandleItemProp(LWebRequest& request);
