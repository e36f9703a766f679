// Message boxes. Without a desktop the texts go to stderr instead.
#pragma once

namespace platform {

enum class Answer { Yes, No, Unavailable };

// A yes/no question with a question icon.
Answer askYesNo(const char* text, const char* caption);
// An error box (error icon, no owner window). Always echoed to stderr too.
void showError(const char* text, const char* caption);

}  // namespace platform
