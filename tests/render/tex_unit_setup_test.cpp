/*
 * Checks TexUnitSetup, which prepares texture units 0 and 1 for one of four set-ups and undoes
 * them with end. Each set-up case records the mode, the active unit while drawing, and the full
 * state of both units before and after end. That state is read through readUnit, so reading it
 * leaves the active unit unchanged. Units start with generation on and a GL_BLEND environment, so
 * any state a set-up leaves alone stays visible. Further tests cover clamping of the previously
 * bound texture, end without a set-up, coordinates sent to both units, and finding the extension
 * in a string.
 */
#include "render/tex_unit_setup.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gl_test_context.h"

namespace {

using multitexture::glActiveTextureARB;

// One unit's texturing, generation, environment and binding, compared as a whole.
struct UnitState {
  bool texture2D = false;
  bool genS = false;
  bool genT = false;
  GLint genModeS = 0;
  GLint genModeT = 0;
  GLint envMode = 0;
  GLint bound = 0;
};

bool operator==(const UnitState& a, const UnitState& b) {
  return a.texture2D == b.texture2D && a.genS == b.genS && a.genT == b.genT && a.genModeS == b.genModeS &&
         a.genModeT == b.genModeT && a.envMode == b.envMode && a.bound == b.bound;
}

std::ostream& operator<<(std::ostream& out, const UnitState& s) {
  // Modes print in hex and the stream goes back to decimal before the binding.
  return out << "{texture2D " << s.texture2D << ", gen " << s.genS << s.genT << " mode 0x" << std::hex << s.genModeS
             << "/0x" << s.genModeT << ", env 0x" << s.envMode << std::dec << ", bound " << s.bound << "}";
}

// The value is GL_TEXTURE0_ARB plus the unit's index.
GLint activeUnit() {
  GLint unit = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
  return unit;
}

// The state of one unit, read without changing the active unit.
UnitState readUnit(GLenum unit) {
  // The previous unit is restored afterwards, so a read between checks does not change which unit
  // later calls affect.
  GLint previous = activeUnit();
  glActiveTextureARB(unit);
  UnitState s;
  s.texture2D = glIsEnabled(GL_TEXTURE_2D);
  s.genS = glIsEnabled(GL_TEXTURE_GEN_S);
  s.genT = glIsEnabled(GL_TEXTURE_GEN_T);
  glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &s.genModeS);
  glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &s.genModeT);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.envMode);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.bound);
  glActiveTextureARB(static_cast<GLenum>(previous));
  return s;
}

// Both units start with texturing off, object-linear generation switched on
// (so that a set-up has to switch it off), GL_BLEND environment, nothing bound.
void prepareUnits() {
  // Unit 1 is prepared first, so GL_TEXTURE0_ARB is active when this returns.
  for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
    glActiveTextureARB(unit);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

// A 1 x 1 white RGBA image. It is unbound again so that only the set-up's binding shows in the
// checks.
Texture makeTexture() {
  Texture texture;
  glGenTextures(1, &texture.glName);
  glBindTexture(GL_TEXTURE_2D, texture.glName);
  const GLubyte white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glBindTexture(GL_TEXTURE_2D, 0);
  texture.width = 1;
  texture.height = 1;
  return texture;
}

class TexUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    testsupport::resetGlState();
    // init must succeed before prepareUnits, whose glActiveTextureARB goes through the fetched
    // entry point.
    ASSERT_TRUE(setup.init());
    prepareUnits();
    first = makeTexture();
    second = makeTexture();
  }
  void TearDown() override {
    // Name 0 is skipped in case generation failed.
    if (first.glName != 0) glDeleteTextures(1, &first.glName);
    if (second.glName != 0) glDeleteTextures(1, &second.glName);
  }
  TexUnitSetup setup;
  Texture first;
  Texture second;
};

// Short names keep the expected states in the table readable.
constexpr GLint OBJECT = GL_OBJECT_LINEAR;
constexpr GLint SPHERE = GL_SPHERE_MAP;

// Expected states use the names 1 (first) and 2 (second) for the two textures.
struct SetupCase {
  const char* name;
  std::function<void(TexUnitSetup&, const Texture&, const Texture&)> apply;
  int mode;
  GLint activeDuring;
  UnitState unit0During, unit1During;
  UnitState unit0After, unit1After;
};

// Test names and failure messages show the case by its name.
void PrintTo(const SetupCase& c, std::ostream* out) { *out << c.name; }

// The unit 1 state that a single-unit set-up never touches.
const UnitState UNIT1_UNTOUCHED{false, true, true, OBJECT, OBJECT, GL_BLEND, 0};

// In every case end turns off texturing and generation but keeps the binding. Unit 0 goes to
// GL_REPLACE, while unit 1 keeps its environment. DualExplicit sets sphere modes on unit 1 with
// generation off.
const SetupCase SETUP_CASES[] = {
    {"Single",
     [](TexUnitSetup& s, const Texture& a, const Texture&) { s.useSingle(a, GL_ADD); },
     0,
     GL_TEXTURE0_ARB,
     {true, false, false, OBJECT, OBJECT, GL_ADD, 1},
     UNIT1_UNTOUCHED,
     {false, false, false, OBJECT, OBJECT, GL_REPLACE, 1},
     UNIT1_UNTOUCHED},
    {"SphereMap",
     [](TexUnitSetup& s, const Texture& a, const Texture&) { s.useSphereMap(a, GL_MODULATE); },
     1,
     GL_TEXTURE0_ARB,
     {true, true, true, SPHERE, SPHERE, GL_MODULATE, 1},
     UNIT1_UNTOUCHED,
     {false, false, false, SPHERE, SPHERE, GL_REPLACE, 1},
     UNIT1_UNTOUCHED},
    {"DualSphere",
     [](TexUnitSetup& s, const Texture& a, const Texture& b) { s.useDualSphere(a, b, GL_MODULATE, GL_ADD); },
     2,
     GL_TEXTURE1_ARB,
     {true, false, false, OBJECT, OBJECT, GL_MODULATE, 1},
     {true, true, true, SPHERE, SPHERE, GL_ADD, 2},
     {false, false, false, OBJECT, OBJECT, GL_REPLACE, 1},
     {false, false, false, SPHERE, SPHERE, GL_ADD, 2}},
    {"DualExplicit",
     [](TexUnitSetup& s, const Texture& a, const Texture& b) { s.useDualExplicit(a, b, GL_REPLACE, GL_MODULATE); },
     2,
     GL_TEXTURE1_ARB,
     {true, false, false, OBJECT, OBJECT, GL_REPLACE, 1},
     {true, false, false, SPHERE, SPHERE, GL_MODULATE, 2},
     {false, false, false, OBJECT, OBJECT, GL_REPLACE, 1},
     {false, false, false, SPHERE, SPHERE, GL_MODULATE, 2}},
};

class TexUnitSetupCaseTest : public TexUnitTest, public ::testing::WithParamInterface<SetupCase> {};

// Replaces the names 1 and 2 of an expected state with the test's textures.
UnitState withNames(UnitState s, const Texture& a, const Texture& b) {
  s.bound = s.bound == 1 ? static_cast<GLint>(a.glName) : s.bound == 2 ? static_cast<GLint>(b.glName) : 0;
  return s;
}

// After end, the mode is unchanged and unit 0 is active. A second end must leave the same state.
TEST_P(TexUnitSetupCaseTest, SetsUpThenEndUndoesExactlyItsOwnState) {
  const SetupCase& c = GetParam();
  c.apply(setup, first, second);
  EXPECT_EQ(setup.mode, c.mode);
  EXPECT_EQ(activeUnit(), c.activeDuring);
  EXPECT_EQ(readUnit(GL_TEXTURE0_ARB), withNames(c.unit0During, first, second));
  EXPECT_EQ(readUnit(GL_TEXTURE1_ARB), withNames(c.unit1During, first, second));
  setup.end();
  EXPECT_EQ(setup.mode, c.mode);
  EXPECT_EQ(activeUnit(), GL_TEXTURE0_ARB);
  EXPECT_EQ(readUnit(GL_TEXTURE0_ARB), withNames(c.unit0After, first, second));
  EXPECT_EQ(readUnit(GL_TEXTURE1_ARB), withNames(c.unit1After, first, second));
  setup.end();  // a second end repeats the same disables harmlessly
  EXPECT_EQ(activeUnit(), GL_TEXTURE0_ARB);
  EXPECT_EQ(readUnit(GL_TEXTURE0_ARB), withNames(c.unit0After, first, second));
  EXPECT_EQ(readUnit(GL_TEXTURE1_ARB), withNames(c.unit1After, first, second));
}

INSTANTIATE_TEST_SUITE_P(SetUps, TexUnitSetupCaseTest, ::testing::ValuesIn(SETUP_CASES),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// This changes the active unit's binding, so it is only called after the binding was checked.
GLint wrap(const Texture& texture, GLenum which) {
  glBindTexture(GL_TEXTURE_2D, texture.glName);
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
  return value;
}

// Both textures start with repeat. useSingle clamps second, which was bound before it, binds
// first, and leaves first repeating.
TEST_F(TexUnitTest, SingleClampsThePreviouslyBoundTextureNotTheNewOne) {
  for (const Texture* t : {&first, &second}) {
    glBindTexture(GL_TEXTURE_2D, t->glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  glBindTexture(GL_TEXTURE_2D, second.glName);  // drawn with last
  setup.useSingle(first, GL_REPLACE);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, static_cast<GLint>(first.glName));
  EXPECT_EQ(wrap(second, GL_TEXTURE_WRAP_S), GL_CLAMP);
  EXPECT_EQ(wrap(second, GL_TEXTURE_WRAP_T), GL_CLAMP);
  EXPECT_EQ(wrap(first, GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(wrap(first, GL_TEXTURE_WRAP_T), GL_REPEAT);
}

// A set-up that was never initialised has mode 0, yet end still turns off unit 0's texturing and
// sets GL_REPLACE.
TEST_F(TexUnitTest, EndAtStartDisablesTexturingAndSetsReplace) {
  TexUnitSetup fresh;
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  EXPECT_EQ(fresh.mode, 0);
  fresh.end();
  UnitState unit0 = readUnit(GL_TEXTURE0_ARB);
  EXPECT_FALSE(unit0.texture2D);
  EXPECT_EQ(unit0.envMode, GL_REPLACE);
}

TEST_F(TexUnitTest, ExplicitCoordinatesGoToBothUnits) {
  setup.useDualExplicit(first, second, GL_REPLACE, GL_ADD);
  // One call sets the current coordinates of both units, which are read by switching the active
  // unit.
  setup.multiTexCoord(0.25f, 0.75f);
  for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
    glActiveTextureARB(unit);
    GLfloat coords[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coords);
    EXPECT_FLOAT_EQ(coords[0], 0.25f) << "unit " << unit - GL_TEXTURE0_ARB;
    EXPECT_FLOAT_EQ(coords[1], 0.75f) << "unit " << unit - GL_TEXTURE0_ARB;
  }
}

struct ExtensionCase {
  const char* name;
  const char* extensions;
  bool found;
};

// Test names and failure messages show the case by its name.
void PrintTo(const ExtensionCase& c, std::ostream* out) { *out << c.name; }

class ExtensionStringTest : public ::testing::TestWithParam<ExtensionCase> {};

// Records each requested name and returns null, so only the names and their order are checked. It
// is cleared before each init.
std::vector<std::string> lookedUp;
void* recordLookup(const char* name) {
  lookedUp.push_back(name);
  return nullptr;
}

// A substring match counts, so a longer name that starts with the extension also passes. Empty and
// null strings fail. Entry points are fetched, in the order shown, only when the extension is
// found.
TEST_P(ExtensionStringTest, SubstringDecidesAndOnlyThenEntryPointsAreFetched) {
  const ExtensionCase& c = GetParam();
  EXPECT_EQ(TexUnitSetup::listsMultitexture(c.extensions), c.found);
  lookedUp.clear();
  TexUnitSetup setup;
  EXPECT_EQ(setup.init(c.extensions, recordLookup), c.found);
  if (c.found) {
    EXPECT_EQ(lookedUp, (std::vector<std::string>{"glActiveTextureARB", "glMultiTexCoord2fARB"}));
  } else {
    EXPECT_TRUE(lookedUp.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strings, ExtensionStringTest,
    ::testing::Values(ExtensionCase{"BetweenOthers", "GL_EXT_bgra GL_ARB_multitexture GL_EXT_abgr", true},
                      ExtensionCase{"Alone", "GL_ARB_multitexture", true},
                      ExtensionCase{"PrefixOfALongerNameCounts", "GL_ARB_multitexture_extra", true},
                      ExtensionCase{"Missing", "GL_EXT_bgra GL_ARB_texture_env_add", false},
                      ExtensionCase{"Empty", "", false}, ExtensionCase{"NoStringAtAll", nullptr, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// With the context's own extension string, init must find both entry points.
TEST_F(TexUnitTest, ThisContextHasTheExtensionAndItsEntryPoints) {
  EXPECT_TRUE(setup.hasMultitexture());
  EXPECT_NE(multitexture::glActiveTextureARB, nullptr);
  EXPECT_NE(multitexture::glMultiTexCoord2fARB, nullptr);
}

}  // namespace
