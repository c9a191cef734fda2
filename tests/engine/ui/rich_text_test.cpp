/*
 * Checks how label text with markup is split into runs, each a piece of text with one colour, size
 * scale and style. The parser tests go through tables of input and expected runs: valid tags,
 * broken tags that stay visible and log one warning per text, and plain text with angle brackets
 * that logs nothing. Escaping is tested by putting a name inside colour markup and parsing the
 * whole label. The last test reads runs through a real label, which adds its own colour and style
 * and parses again when its text changes.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "ui_fixture.h"

using namespace dt;

namespace {

const Color kWhite{1, 1, 1, 1};
const Color kYellow = Color::Hex("#fff000");
const Color kRed = Color::Hex("#ff3333");

// Builds an expected run. The size is a factor on the base font size, so 1 means unchanged.
TextRun R(std::string text, Color c = kWhite, float size = 1, bool bold = false, bool italic = false) {
  return TextRun{std::move(text), c, size, bold, italic};
}

// Writes out every field of each run, since a difference in colour or size alone would not show in
// the text.
std::string Describe(const std::vector<TextRun>& runs) {
  std::string out;
  for (auto& r : runs)
    out += "[" + r.text + " c=" + std::to_string(r.color.r) + "," + std::to_string(r.color.g) + "," +
           std::to_string(r.color.b) + "," + std::to_string(r.color.a) + " s=" + std::to_string(r.sizeScale) +
           (r.bold ? " b" : "") + (r.italic ? " i" : "") + "]";
  return out;
}

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<TextRun> expected;
};

TEST(RichTextParse, TagsTheGameUses) {
  RichText::Style base;
  // Absolute sizes are divided by this, so <size=25> becomes a scale of 0.5, while percentages do
  // not depend on it.
  base.fontSize = 50;
  // A closing tag ends the nearest open tag of its own kind, not whatever was opened last: in
  // "closings out of order" y stays red after the bold has ended. Closing a colour brings back the
  // one around it, and tags with no text between them leave no run.
  const ParseCase cases[] = {
      {"plain", "Hello", {R("Hello")}},
      {"empty", "", {}},
      {"colour", "REQUIRED <color=#FEFF00>TRUCK</color>",
       {R("REQUIRED "), R("TRUCK", Color::Hex("#FEFF00"))}},
      {"colour with alpha", "<color=#ff000080>x</color>", {R("x", Color{1, 0, 0, 128 / 255.0f})}},
      {"quoted colour", "<color=\"#ff3333\">x</color>", {R("x", kRed)}},
      {"countdown", "<size=90%>2</size>.<size=60%>34</size>", {R("2", kWhite, 0.9f), R("."), R("34", kWhite, 0.6f)}},
      {"absolute size", "<size=25>small</size>", {R("small", kWhite, 0.5f)}},
      {"fractional size", "<size=62.5%>x</size>", {R("x", kWhite, 0.625f)}},
      {"nesting", "<b>a<i>b</i></b>c", {R("a", kWhite, 1, true), R("b", kWhite, 1, true, true), R("c")}},
      {"closings out of order", "<b><color=#ff3333>x</b>y</color>z",
       {R("x", kRed, 1, true), R("y", kRed), R("z")}},
      {"nested colours restore", "<color=#fff000>a<color=#ff3333>b</color>c</color>",
       {R("a", kYellow), R("b", kRed), R("c", kYellow)}},
      {"unclosed runs to the end", "<color=#fff000>Point Removed", {R("Point Removed", kYellow)}},
      {"tags only", "<b></b>", {}},
      {"upper-case names", "<B>x</B>", {R("x", kWhite, 1, true)}},
      {"entities", "a &lt;b&gt; &amp; c & d", {R("a <b> & c & d")}},
  };
  for (const ParseCase& c : cases)
    EXPECT_EQ(RichText::Parse(c.text, base), c.expected)
        << c.name << ": " << Describe(RichText::Parse(c.text, base));
}

TEST(RichTextParse, BrokenTagsShowAsWrittenAndAreReported) {
  const ParseCase cases[] = {
      {"unknown tag", "<blink>hi</blink>", {R("<blink>hi</blink>")}},
      {"bad hex", "<color=#zzzzzz>x</color>", {R("<color=#zzzzzz>x</color>")}},
      {"hex without #", "<color=ff0000>x", {R("<color=ff0000>x")}},
      {"short hex", "<color=#fff>x", {R("<color=#fff>x")}},
      {"colour names are not supported", "<color=red>x", {R("<color=red>x")}},
      {"closing with nothing open", "a</color>b</b>", {R("a</color>b</b>")}},
      {"zero size", "<size=0%>x", {R("<size=0%>x")}},
      {"size too small to read", "<size=0.001%>x", {R("<size=0.001%>x")}},
      {"absolute size too small to read", "<size=0.5>x", {R("<size=0.5>x")}},
      {"size not a number", "<size=big>x", {R("<size=big>x")}},
      {"absurd size", "<size=99999%>x", {R("<size=99999%>x")}},
      {"size with junk", "<size=50%%>x", {R("<size=50%%>x")}},
      {"negative size", "<size=-50%>x", {R("<size=-50%>x")}},
      {"two dots", "<size=1.2.3>x", {R("<size=1.2.3>x")}},
      {"space in tag", "<color = #ff0000>x", {R("<color = #ff0000>x")}},
      {"bad tag then good", "<bb><b>x</b>", {R("<bb>"), R("x", kWhite, 1, true)}},
  };
  for (const ParseCase& c : cases) {
    // Made anew for each case, so the count below belongs to a single text.
    LogCapture log;
    // GoogleTest evaluates the streamed message only when the check fails, so the second Parse
    // logs nothing extra in a passing case.
    EXPECT_EQ(RichText::Parse(c.text), c.expected) << c.name << ": " << Describe(RichText::Parse(c.text));
    // Holds for texts with two bad tags as well, such as "a</color>b</b>".
    EXPECT_EQ(log.lines().size(), 1u) << c.name << ": one warning per text";
  }

  // Here the bracket starts nothing that looks like a finished tag, so it is ordinary text. In
  // "<<b>x" the first one is kept and the second opens bold.
  const ParseCase quiet[] = {
      {"a lone <", "a < b", {R("a < b")}},
      {"unterminated", "<b", {R("<b")}},
      {"comparison", "1 <2> 3", {R("1 <2> 3")}},
      {"< inside a tag", "<<b>x", {R("<"), R("x", kWhite, 1, true)}},
  };
  for (const ParseCase& c : quiet) {
    LogCapture log;
    EXPECT_EQ(RichText::Parse(c.text), c.expected) << c.name << ": " << Describe(RichText::Parse(c.text));
    EXPECT_TRUE(log.lines().empty()) << c.name << ": text that is no tag is not reported";
  }
}

TEST(RichTextEscape, PlayerTextCanNeverOpenATag) {
  // The name "&lt;b&gt;" is escaped already as typed. Unless its ampersands are escaped too, it
  // would come back as <b> and not as the player wrote it.
  const std::string names[] = {"<color=#ff0000>Red</color>", "</color>", "<b>", "&lt;b&gt;", "Tom & Jerry",
                               "<size=500%>BIG", "a<", "plain"};
  for (const std::string& name : names) {
    // The way the game shows a name: inside its own colour markup.
    std::string label = "Hi <color=#fff000>" + RichText::Escape(name) + "</color>!";
    LogCapture log;
    auto runs = RichText::Parse(label);
    // The whole name has to be one yellow run. A tag opened by the name would split it or style
    // the "!", and a closing one would end the yellow early.
    EXPECT_EQ(runs, (std::vector<TextRun>{R("Hi "), R(name, kYellow), R("!")})) << name << ": "
                                                                                       << Describe(runs);
    EXPECT_TRUE(log.lines().empty()) << name;
    EXPECT_EQ(RichText::PlainText(RichText::Escape(name)), name);
  }
}

struct Labels : dt::test::UiFixture {};

TEST_F(Labels, LabelRunsFollowTextAndStyle) {
  Canvas* hud = ui.AddCanvas("HUD");
  Text* label = ui.AddLabel(hud, "countdown", UiRect::Fill(), "<size=90%>2</size>.<size=60%>34</size>", 50,
                            Color{0, 1, 0, 1});
  EXPECT_EQ(label->visibleText(), "2.34");
  ASSERT_EQ(label->runs().size(), 3u);
  // Run 1 is the dot between the two sized parts.
  EXPECT_EQ(label->runs()[1].color, (Color{0, 1, 0, 1})) << "untagged text takes the label colour";

  label->text = "<b>1</b>";
  label->fontStyle = FontStyle::Italic;
  // Bold comes from the tag and italic from the label, and the run carries both. No frame is
  // needed in between, because reading the runs picks up the change.
  EXPECT_EQ(label->runs(), (std::vector<TextRun>{R("1", Color{0, 1, 0, 1}, 1, true, true)}))
      << "a changed text is parsed again";

  label->richText = false;
  EXPECT_EQ(label->visibleText(), "<b>1</b>") << "without rich text the markup shows";

  LogCapture log;
  label->richText = true;
  label->text = "<colour=#fff>x";
  // Two reads of the same text: the first parses and warns, and the second must not parse it again
  // with another warning.
  label->runs();
  label->runs();
  EXPECT_EQ(log.lines().size(), 1u) << "a broken tag is reported once, not on every read";
  EXPECT_TRUE(log.ContainsSubstring("Label 'countdown'"));
}
}  // namespace
