// The scenes' own texts have fixed lengths: their layout (right alignment,
// centring, padding, the scroller's duration) is built around them, and every
// character of the first five scenes' texts has a glyph.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "render/dot_text.h"
#include "scenes/closing_scene.h"
#include "scenes/credits_scene.h"
#include "scenes/greetings_scene.h"
#include "scenes/logo_room_scene.h"
#include "scenes/morph_scene.h"
#include "scenes/title_scene.h"

namespace {

// leadingSpaces is the index find_first_not_of must return. A trailingSpaces of npos means the
// trailing run is not checked.
struct TextCase {
  const char* name;
  std::string_view text;
  std::size_t length;
  std::size_t leadingSpaces;
  std::size_t trailingSpaces;
};

// The trailing run is size - 1 - the index of the last non-space. For example, the 44-character
// credit line has 9 trailing spaces, so its last non-space is at index 34.
TEST(SceneTexts, FirstFiveHaveTheirLengthsPaddingAndOnlyPrintableGlyphs) {
  const TextCase cases[] = {
      {"credit line", TitleScene::CREDIT_LINE, 44, 0, 9},
      {"first name", CreditsScene::NAMES[0], 11, 1, std::string_view::npos},
      {"second name", CreditsScene::NAMES[1], 11, 0, std::string_view::npos},
      {"third name", CreditsScene::NAMES[2], 11, 1, std::string_view::npos},
      {"dedication", MorphScene::DEDICATION, 59, 0, 1},
  };
  // A glyph equal to a default-constructed one counts as missing for any non-space character.
  const Glyph blank{};
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text.size(), c.length);
    EXPECT_EQ(c.text.find_first_not_of(' '), c.leadingSpaces);
    if (c.trailingSpaces != std::string_view::npos) {
      EXPECT_EQ(c.text.size() - 1 - c.text.find_last_not_of(' '), c.trailingSpaces);
    }
    for (char ch : c.text) {
      if (ch != ' ') {
        EXPECT_NE(DotFont::glyphFor(ch), blank) << "character '" << ch << "' has no glyph";
      }
    }
  }
}

// Only the lengths are checked here, with no glyph test. The credits line must also end in a
// space.
TEST(SceneTexts, LastFiveHaveTheirFixedLengths) {
  const struct {
    const char* what;
    std::string text;
    std::size_t length;
  } cases[] = {
      {"group name", LogoRoomScene::GROUP_NAME, 12},      {"credits line", LogoRoomScene::CREDITS_LINE, 93},
      {"greetings caption", GreetingsScene::CAPTION, 24}, {"greetings", GreetingsScene::GREETINGS_TEXT, 208},
      {"title line", ClosingScene::CAPTIONS[0].text, 34}, {"dedication", ClosingScene::CAPTIONS[1].text, 54},
      {"first name", ClosingScene::CAPTIONS[2].text, 5},  {"first part", ClosingScene::CAPTIONS[3].text, 50},
      {"second name", ClosingScene::CAPTIONS[4].text, 7}, {"second part", ClosingScene::CAPTIONS[5].text, 10},
      {"third name", ClosingScene::CAPTIONS[6].text, 6},  {"third part", ClosingScene::CAPTIONS[7].text, 15},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text.size(), c.length) << c.what << ": \"" << c.text << "\"";
  EXPECT_EQ(std::string(LogoRoomScene::CREDITS_LINE).back(), ' ');
}

TEST(SceneTexts, GreetingsAreFifteenNamesThenAClosingPhraseWithABar) {
  const std::string text = GreetingsScene::GREETINGS_TEXT;
  const std::size_t shout = text.find("!!!");
  ASSERT_NE(shout, std::string::npos);
  // Names separated by runs of three or four spaces.
  int names = 0;
  std::size_t i = 0;
  // Each pass takes one name up to the next space or the "!!!". The name must not be empty and
  // must be followed by three or four spaces. A name that runs straight into "!!!" ends the loop.
  while (i < shout) {
    const std::size_t end = std::min(text.find(' ', i), shout);
    EXPECT_GT(end, i) << "empty name at " << i;
    ++names;
    i = end;
    if (i == shout) break;
    std::size_t spaces = text.find_first_not_of(' ', i) - i;
    EXPECT_TRUE(spaces == 3 || spaces == 4) << spaces << " spaces at " << i;
    i += spaces;
  }
  EXPECT_EQ(names, 15);
  // Everything after "!!!" is the closing phrase.
  const std::string phrase = text.substr(shout + 3);
  EXPECT_NE(phrase.find('|'), std::string::npos);
  EXPECT_EQ(phrase.back(), ' ');
}

}  // namespace
