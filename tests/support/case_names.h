// Names for the cases of parameterised tests, so that a case reads the same in
// GoogleTest's output and in ctest (Sizes/MipmapChainMatchesGlu.EveryLevelByteForByte/640x480_RGB)
// instead of an index or the parameter's raw bytes. A test name holds letters,
// digits and '_' only: a minus sign ("-1", "-inf", "0x1p-3") becomes "minus",
// every other run of other characters one '_'.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

inline std::string testNameOf(const std::string& text) {
  std::string name;
  auto isAlnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A '-' before a digit, or one that starts a word ("-inf"), is a minus sign.
    const bool minusSign = c == '-' && i + 1 < text.size() &&
                           (isDigit(text[i + 1]) || (isAlnum(text[i + 1]) && (i == 0 || !isAlnum(text[i - 1]))));
    if (isAlnum(c)) {
      name += c;
    } else if (minusSign) {
      if (!name.empty() && name.back() != '_') name += '_';
      name += "minus";
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// Names each case by what its PrintTo (or operator<<) prints.
struct PrintedName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& testCase) const {
    return testNameOf(::testing::PrintToString(testCase.param));
  }
};

// Names each case after its `name` field.
struct NameField {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& testCase) const {
    return testNameOf(testCase.param.name);
  }
};

}  // namespace testsupport
