// The terminal form of the options sheet: the usage, list, show, then set.
#include "app/commands/settings_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/commands/terminal_questions.h"
#include "business/context/profile.h"
#include "maker/programs.h"
#include "options/settings_pages.h"

namespace {

const char kSettingsUsage[] =
    "usage: quillmere -settings list                      the pages of settings\n"
    "       quillmere -settings show PAGE                 a page's fields and their values\n"
    "       quillmere -settings set PAGE FIELD VALUE [FIELD VALUE...]  change fields of a page\n"
    "A flag takes yes or no, a choice its number or its text; in a text of several lines \\n starts a\n"
    "new line. A password is asked on the terminal (or read from standard input, twice): give no\n"
    "VALUE for it.\n";

// Gives back status 2, the one for a wrong command line, so that the checks below can return it
// directly.
int SettingsUsage() {
  fputs(kSettingsUsage, stderr);
  return 2;
}

// A value as one line: line ends shown as \n.
std::string OneLine(const std::string& text) {
  // Carriage returns are dropped, so text stored with either kind of line end looks the same: "a",
  // CR, LF, "b" is shown as a\nb on one line, which keeps the table of Show to one row a field.
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// Turns what OneLine shows back into lines: the four typed characters a\nb become "a", a line feed
// and "b". A backslash before another character, or at the very end, is kept as it is.
std::string FromOneLine(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      // Steps over the n, which would otherwise be copied after the line feed.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Prints the page's title and then one row a field, in the order of the page's table. The stored
// value is first brought to one line and then worded by the field's kind.
void Show(const LProfile& profile, const LSettingsPageRow& page) {
  LSettingValues values;
  LReadSettingsPage(profile, page, values);
  printf("%s\n", page.title);
  for (int i = 0; i < page.fieldCount; ++i) {
    const LSettingsField& field = page.fields[i];
    std::string shown = OneLine(values.Get(field.name));
    if (field.kind == LSettingKind::kChoice && field.choices) {
      // The value of a choice is its index. With the choices "Off" and "On", a stored 1 is shown
      // as "1 (On)". An empty value reads as 0 and so gets the first choice's text.
      const int index = atoi(shown.c_str());
      int count = 0;
      while (field.choices && field.choices[count]) ++count;
      // The list ends with a null pointer, so count is the number of choices. An index outside it
      // is shown as the bare number instead of reading past the list.
      if (index >= 0 && index < count) shown += std::string(" (") + field.choices[index] + ")";
    }
    // Just "1" counts as yes; an empty or other value is shown as no.
    if (field.kind == LSettingKind::kFlag) shown = shown == "1" ? "yes" : "no";
    if (field.kind == LSettingKind::kSecret && shown.empty()) shown = "(not set)";
    printf("  %-22s %-28s %s\n", field.name, shown.c_str(), field.label);
  }
}

// Collects the changes of the whole command line in values and saves them together at the end. A
// wrong field, a refused value or a failed password question returns before the save, so pairs
// that were fine earlier on the line are not stored either.
int Set(LProfile& profile, const LSettingsPageRow& page, int count, const char* const* items,
        LTerminalQuestions& questions) {
  LSettingValues shown, values;
  // shown keeps the page as it was read, while values holds just the fields named on the command
  // line. The save is given both.
  LReadSettingsPage(profile, page, shown);
  // Index 4 is the first field, after the program, "-settings", "set" and the page. The step
  // depends on the field's kind: with a flag and its value, then a password, then a text and its
  // value, the fields are found at 4, 6 and 7.
  for (int i = 4; i < count;) {
    const LSettingsField* field = LFindSettingsField(page, items[i]);
    if (!field) {
      fprintf(stderr, "quillmere: the page %s has no field %s (quillmere -settings show %s).\n", page.name, items[i],
              page.name);
      return 2;
    }
    if (field->kind == LSettingKind::kSecret) {
      // The item after a password field must be the end of the line or another field of this page.
      // Anything else is taken for a typed password and refused before a question is asked.
      if (i + 1 < count && !LFindSettingsField(page, items[i + 1])) {
        fprintf(stderr, "quillmere: a password is never taken from the command line; give no value for %s.\n",
                field->name);
        return 2;
      }
      std::string secret;
      if (!questions.AskSecretTwice("Password:", "Password again:", &secret, nullptr,
                                    "The passwords must match.")) {
        fprintf(stderr, "quillmere: %s Nothing was changed.\n", questions.Failure().c_str());
        return 1;
      }
      values.Set(field->name, secret);
      // A password has no value on the line, so the next item is already the next field.
      ++i;
      continue;
    }
    // This can be checked only once the kind is known, because a password as the last item is
    // complete without a value.
    if (i + 1 >= count) return SettingsUsage();
    std::string value, message;
    // The \n notation is undone just for texts of several lines; in other kinds a backslash
    // followed by n stays two characters.
    const std::string typed = field->kind == LSettingKind::kLines ? FromOneLine(items[i + 1]) : items[i + 1];
    // Brings the typed text to the form that is stored, such as a flag's yes or no, or gives the
    // message that says why it is refused.
    if (!LNormalizeSettingValue(*field, typed, &value, &message)) {
      fprintf(stderr, "quillmere: %s: %s\n", field->name, message.c_str());
      return 1;
    }
    values.Set(field->name, value);
    i += 2;
  }
  LSettingsContext context;
  context.administrator = IsUserAdmin();
  const LOperationOutcome outcome = LSaveSettingsPage(profile, page, shown, values, context);
  if (!outcome.IsSaved()) {
    // The outcome may name no field. The null pointer becomes an empty string here, and the
    // message is then printed without the "field: " prefix.
    const std::string field = outcome.field ? outcome.field : "";
    fprintf(stderr, "quillmere: %s%s%s Nothing was changed.\n", field.empty() ? "" : field.c_str(),
            field.empty() ? "" : ": ", outcome.message.c_str());
    return 1;
  }
  printf("Saved.\n");
  return 0;
}

}  // namespace

// The form for the real command line, with an asker of its own; the other overload lets the caller
// supply the one that asks for passwords.
int RunSettingsCommand(int count, const char* const* items) {
  LTerminalQuestions questions;
  return RunSettingsCommand(count, items, questions);
}

int RunSettingsCommand(int count, const char* const* items, LTerminalQuestions& questions) {
  if (count < 3) return SettingsUsage();
  const char* verb = items[2];
  if (strcmp(verb, "list") == 0 && count == 3) {
    for (const LSettingsPageRow* page : LSettingsPages()) printf("%-12s %s\n", page->name, page->title);
    return 0;
  }
  // "set" is let through with a field and no value (five items), since that is how a password is
  // set. Set itself refuses the missing value for other kinds.
  if ((strcmp(verb, "show") == 0 && count == 4) || (strcmp(verb, "set") == 0 && count >= 5)) {
    // The page is looked up before the profile is opened, so a wrong page name gives status 2
    // whatever the state of the data folder.
    const LSettingsPageRow* page = LFindSettingsPage(items[3]);
    if (!page) {
      fprintf(stderr, "quillmere: there is no page %s (quillmere -settings list).\n", items[3]);
      return 2;
    }
    LProfile profile;
    if (!profile.IsOpen()) {
      fprintf(stderr, "quillmere: the data folder cannot be opened.\n");
      return 1;
    }
    // Only "show" and "set" get here, and their second letter tells them apart.
    if (verb[1] == 'h') {
      Show(profile, *page);
      return 0;
    }
    return Set(profile, *page, count, items, questions);
  }
  return SettingsUsage();
}
