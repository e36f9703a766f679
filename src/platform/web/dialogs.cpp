#include "platform/dialogs.h"

#include <cstdio>

#include "platform/web/page.h"

namespace platform {

// The page is the answer to the start-up question: the show runs in its
// 640x480 canvas, as in a window (No). Full screen is the page's own button
// (the browser allows it only on a click) or the page's "fullscreen" address
// parameter, which answers the question in advance.
Answer askYesNo(const char*, const char*) { return Answer::No; }

// The text goes to the console and to the page, which shows it in place of
// the picture.
void showError(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  web::page::showError(text, caption);
}

}  // namespace platform
