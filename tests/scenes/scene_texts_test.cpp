// The texts of the last scenes have fixed lengths: their layout (right
// alignment, centring, the scroller's duration) is built around them.
#include <gtest/gtest.h>

#include <string>

#include "scenes/closing_scene.h"
#include "scenes/greetings_scene.h"
#include "scenes/logo_room_scene.h"

namespace {

TEST(LateSceneTexts, HaveTheirFixedLengths) {
  const struct {
    const char* what;
    std::string text;
    std::size_t length;
  } cases[] = {
      {"group name", LogoRoomScene::GROUP_NAME, 12},
      {"credits line", LogoRoomScene::CREDITS_LINE, 93},
      {"greetings caption", GreetingsScene::CAPTION, 24},
      {"greetings", GreetingsScene::GREETINGS_TEXT, 208},
      {"title line", ClosingScene::CAPTIONS[0].text, 34},
      {"dedication", ClosingScene::CAPTIONS[1].text, 54},
      {"first name", ClosingScene::CAPTIONS[2].text, 5},
      {"first part", ClosingScene::CAPTIONS[3].text, 50},
      {"second name", ClosingScene::CAPTIONS[4].text, 7},
      {"second part", ClosingScene::CAPTIONS[5].text, 10},
      {"third name", ClosingScene::CAPTIONS[6].text, 6},
      {"third part", ClosingScene::CAPTIONS[7].text, 15},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text.size(), c.length) << c.what << ": \"" << c.text << "\"";
  EXPECT_EQ(std::string(LogoRoomScene::CREDITS_LINE).back(), ' ');
}

TEST(LateSceneTexts, GreetingsAreFifteenNamesThenAClosingPhraseWithABar) {
  const std::string text = GreetingsScene::GREETINGS_TEXT;
  const std::size_t shout = text.find("!!!");
  ASSERT_NE(shout, std::string::npos);
  // Names separated by runs of three or four spaces.
  int names = 0;
  std::size_t i = 0;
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
  const std::string phrase = text.substr(shout + 3);
  EXPECT_NE(phrase.find('|'), std::string::npos);
  EXPECT_EQ(phrase.back(), ' ');
}

}  // namespace
