#pragma once

#include <QLatin1String>

// Menu paths the toolbar treats specially. They are the routes of the web application and
// key the buttons, so they are compared exactly.
namespace MenuPaths {

// The navigation page: always in the bar while a user is logged in, never closable.
inline const QLatin1String Navigation("/#/client/navitation");
// The home page: first in the bar when open, never closable.
inline const QLatin1String Home("/client/firstPagePc");
// The user's own page, opened from the photo; it never gets a button.
inline const QLatin1String UserInfo("/#/client/showInfo");

} // namespace MenuPaths
