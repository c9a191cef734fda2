/*
 * Sends typed characters, backspace and return to a name field on a panel and checks its text, its
 * focus, the label and placeholder it shows, and its callbacks. A click or a call from code gives
 * the field focus, and from then on each frame's typed input goes into it until a press elsewhere,
 * return, or hiding or destroying the panel ends the edit. Two listeners record every reported
 * text in order, so a test can check both what was reported and how often.
 */
#include "ui_fixture.h"

using namespace dt;
using namespace dt::test;

namespace {

struct NamePanel : UiFixture {
  Canvas* hud = ui.AddCanvas("HUD");
  Image* panel = ui.AddPanel(hud, "userPanel");
  InputField* field = ui.AddInputField(panel, "userNameFeild", UiRect::Centered({0, 200}, {800, 120}), "Your name");
  std::vector<std::string> changes, ends;
  NamePanel() {
    field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
  }
  Vector2 on = CenterOf(field);
  Vector2 elsewhere{100, 100};

  // Queues the input and then runs one frame, so everything in a single call reaches the field
  // together. Type("", true) sends a backspace alone.
  void Type(const std::string& chars, bool backspace = false, bool enter = false) {
    Input::AddTyped(chars);
    if (backspace) Input::PressBackspace();
    if (enter) Input::PressReturn();
    Frame();
  }
  Text* shown() const { return field->textComponent.Get(); }
  bool placeholderShown() const { return field->placeholder->gameObject().activeSelf(); }
};

TEST_F(NamePanel, TypingGoesInOnlyWhileFocused) {
  Type("ignored");
  EXPECT_EQ(field->text, "") << "not focused yet";
  EXPECT_TRUE(placeholderShown());

  Click(on);
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(events.focusedInputField(), field);
  Type("Sam");
  Type("i");
  EXPECT_EQ(field->text, "Sami");
  // One report per frame of typing, not per character: "Sam" arrives in one call and gives one
  // entry.
  EXPECT_EQ(changes, (std::vector<std::string>{"Sam", "Sami"}));
  EXPECT_EQ(shown()->text, "Sami");
  EXPECT_FALSE(placeholderShown());

  Click(elsewhere);
  EXPECT_FALSE(field->isFocused()) << "a press elsewhere ends the edit";
  EXPECT_EQ(ends, std::vector<std::string>{"Sami"});
  Type("x");
  EXPECT_EQ(field->text, "Sami");

  field->ActivateInputField();  // focused from code, as when a panel opens on it
  EXPECT_EQ(events.focusedInputField(), field);
  Type("e");
  EXPECT_EQ(field->text, "Samie");
}

TEST_F(NamePanel, BackspaceAndCharacterLimitWorkOnCharacters) {
  field->characterLimit = 5;
  Click(on);
  Type("Zoë");  // the ë is two bytes
  // Three characters are in already, so the limit of five leaves room for two of the four marks.
  Type("!!!!");
  EXPECT_EQ(field->text, "Zoë!!") << "five characters, not five bytes";
  Type("", true);
  Type("", true);
  Type("", true);
  EXPECT_EQ(field->text, "Zo") << "backspace removes the whole ë";
  // The \b removes the b before it and then c goes in, so "Zo" becomes "Zoac".
  Type("ab\bc");  // a platform that sends backspace as a character
  EXPECT_EQ(field->text, "Zoac");
  // Four characters are left, so the last two presses meet an empty field.
  for (int i = 0; i < 6; ++i) Type("", true);
  EXPECT_EQ(field->text, "") << "backspace on an empty field does nothing";
  EXPECT_TRUE(placeholderShown());
  EXPECT_TRUE(ends.empty());
}

TEST_F(NamePanel, ReturnEndsTheEditAndControlBytesAreDropped) {
  Click(on);
  LogCapture log;
  // Built from pieces because B is a hex digit and would be read as part of the \xff escape. The
  // byte 0xff cannot occur in UTF-8.
  Type(std::string("A\x01") + "\xff" + "B");
  EXPECT_EQ(field->text, "AB");
  EXPECT_TRUE(log.ContainsSubstring("dropped characters"));
  Type("C", false, true);
  EXPECT_EQ(field->text, "ABC") << "characters of the same frame go in before return";
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"ABC"});
  Click(on);
  Type("\n");
  EXPECT_EQ(ends.size(), 2u) << "a newline in the typed text submits too";
  EXPECT_EQ(field->text, "ABC");
}

TEST_F(NamePanel, TypedMarkupIsShownAsTyped) {
  Click(on);
  Type("<color=#ff0000>Bob</color>");
  EXPECT_EQ(shown()->visibleText(), "<color=#ff0000>Bob</color>");
  // Parsed markup would give the text "Bob" in red; one run in the label's own colour shows that
  // the tags were not read.
  ASSERT_EQ(shown()->runs().size(), 1u);
  EXPECT_EQ(shown()->runs()[0].color, shown()->color);
}

TEST_F(NamePanel, NonInteractableOrHiddenFieldsDoNotTakeText) {
  field->interactable = false;
  Click(on);
  EXPECT_FALSE(field->isFocused());
  field->interactable = true;

  Click(on);
  ASSERT_TRUE(field->isFocused());
  panel->gameObject().SetActive(false);  // the name panel closes while editing
  // The typed x and the closed panel meet in the same frame, and the edit has to end without
  // taking the x.
  Type("x");
  EXPECT_FALSE(field->isFocused());
  // Hiding the panel reports the end of the edit, unlike destroying it further down, where the
  // count stays at 1.
  EXPECT_EQ(ends.size(), 1u);
  EXPECT_EQ(events.focusedInputField(), nullptr);
  EXPECT_EQ(field->text, "");

  panel->gameObject().SetActive(true);
  Click(on);
  ASSERT_TRUE(field->isFocused());
  world.Destroy(&panel->gameObject());
  Frame();
  EXPECT_EQ(ends.size(), 1u) << "a destroyed field ends its edit without calling out";
  Type("x");
  EXPECT_EQ(events.focusedInputField(), nullptr);
}

TEST_F(NamePanel, TextSetByCodeShowsAndCanNotify) {
  field->text = "Ana";  // the game writes the field directly
  // After a direct write to the field, the label is checked once a frame has run.
  Frame();
  EXPECT_EQ(shown()->text, "Ana");
  EXPECT_FALSE(placeholderShown());
  field->characterLimit = 2;
  field->SetText("Anabel");
  EXPECT_EQ(field->text, "An");
  // Holds the text after the cut to two characters. The direct write of "Ana" above reported
  // nothing.
  EXPECT_EQ(changes, std::vector<std::string>{"An"});
  // No frame runs before the placeholder is checked, so this call has to update what is shown by
  // itself.
  field->SetTextWithoutNotify("");
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_TRUE(placeholderShown());
}
}  // namespace
