#pragma once
// What a form that edits a stored record remembers of it, and the one compare-and-write every
// edit operation (documents, customers, items, suppliers, accounts, web users) goes through, for
// web pages and windows alike:
//
//   - When the form opens, LRememberForm keeps, for every field of the operation's field table, a
//     digest of the field's text as the record held it and as the form showed it (LFormBase).
//     The form carries that base with itself: a web page writes LFormBase::Text into a hidden
//     field and reads it back with LFormBase::FromText, a window keeps the value.
//   - When the form is saved, the operation takes the base with the edited values, holds the
//     business's form-edit lock (LFormEditLock) from its read of the stored record through its
//     write, and merges (LMergeFormEdits): a field whose edited text is what the form showed was
//     not changed by its user and takes the stored text, so another save's change of it stays; a
//     field the user changed keeps the user's text, unless another save changed it as well since
//     the form opened (to a different text): then nothing is written and the outcome names those
//     fields (LFormConflict).
//
// Texts are compared with their line ends made LF, as a browser sends every line end of a text box
// as CR LF. A field group (a document's item lines, the terms with their days) is one field.
//
// Thread safety: values belong to their thread; the lock is per object, as LBooksLock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

// The digests of the fields a form showed, for one record.
class LFormBase {
 public:
  // The key of the record the form opened; a base serves only the save of that record.
  void SetKey(const char* key) { m_key = key ? key : ""; }
  const std::string& Key() const { return m_key; }
  // True when the base is of the record key and knows at least one field.
  bool IsFor(const char* key) const { return !m_fields.empty() && key && m_key == key; }
  // Remembers field name: its text as the record held it when the form opened, and as the form
  // showed it (the same text for most forms).
  void Add(const char* name, std::string_view stored, std::string_view shown);
  bool IsEmpty() const { return m_fields.empty(); }
  // False for a field the base does not know.
  bool Knows(const char* name) const;
  // True when text is what the record held (WasStored) or what the form showed (WasShown).
  bool WasStored(const char* name, std::string_view text) const;
  bool WasShown(const char* name, std::string_view text) const;

  // The base as one line of printable ASCII for a hidden form field, bound to the record's key
  // and closed by a digest of the whole line.
  std::string Text() const;
  // Reads a line of Text for the record key. False, with out empty, when the line is damaged or
  // was made for another record's form.
  [[nodiscard]] static bool FromText(const char* text, const char* key, LFormBase& out);

 private:
  struct Field {
    std::string name;
    std::string stored;  // digests
    std::string shown;
  };
  const Field* Find(const char* name) const;
  std::string m_key;
  std::vector<Field> m_fields;
};

// The text a form field is compared by: line ends made LF.
std::string LFormText(std::string_view text);

// How a form control shows a member of the values, and so how a web page reads and writes it and
// a window gathers and fills it (the page's and the window's binders do each kind one way). The
// control's text of each kind, which the field's show and read convert:
//   kText        a one-line text as typed;
//   kTrimmedText a one-line text, read without the blanks (spaces and tabs) at its ends;
//   kMoney       an amount as a money text in the business's symbols (a window shows it formatted);
//   kQuantity    a number, as decimal digits with a '.' (a page reads the business's symbols, a
//                window an up-down control's value or a text);
//   kDate        "YYYY-MM-DD" (a window shows it in a date picker);
//   kChoice      the chosen item's text, or with byPosition its place in a fixed list ("0", "1");
//   kCheck       "1" or "0";
//   kMultiLine   a text of lines (a page sends every line end as CR LF);
//   kRadio       the place of the chosen button of a radio group ("0" for the first, "-1" when none
//                is chosen); the control's ID is the first button's, the others' follow it (by
//                default one up each);
//   kCheckList   the texts of the ticked items of a list of check boxes whose items the form gives
//                when it opens (the businesses an account may use), each closed by '\x1e'.
enum class LFormBinding : uint8_t {
  kText,
  kTrimmedText,
  kMoney,
  kQuantity,
  kDate,
  kChoice,
  kCheck,
  kMultiLine,
  kRadio,
  kCheckList
};

// Where a member lies in its values, for the check that a field table covers every member.
struct LFormSpan {
  size_t offset = 0;
  size_t size = 0;
  size_t align = 1;
};

// The span of member in Values (default constructible).
template <class Values, class T>
LFormSpan LFormSpanOf(T Values::*member) {
  static const Values probe{};
  const char* base = reinterpret_cast<const char*>(&probe);
  return {size_t(reinterpret_cast<const char*>(&(probe.*member)) - base), sizeof(T), alignof(T)};
}

// One control of a form field: its binding, the control ID (the window's, and the one a refusal
// names) and the page's field when that has another ID (-1: the page has none), the member's text
// as the control shows it and the member read back from the control's text.
template <class Values>
struct LFormControl {
  LFormBinding binding = LFormBinding::kText;
  int control = 0;
  int webControl = 0;
  bool byPosition = false;
  std::vector<int> buttons;  // kRadio: each button's ID less the control's, in the group's order
  std::function<void(const Values&, std::string&)> show;
  std::function<void(Values&, std::string_view)> read;
  // The member's text for the digests, and its copy from one values to another.
  std::function<void(const Values&, std::string&)> append;
  std::function<void(Values&, const Values&)> take;
  LFormSpan span;

  int WebControl() const { return webControl ? webControl : control; }
  // The control on the page (-1) or in the window (0) left out.
  LFormControl& OnPage(int id) {
    webControl = id;
    return *this;
  }
};

// One field of an operation's values as forms edit it: its name as a refusal says it, its text
// (for the digests), the copy of it from one values to another, and the controls that show it (a
// field group such as the terms with their days has more than one; a field with none, such as a
// document's item lines, is read and shown by the form itself). spans are the members the field
// holds.
template <class Values>
struct LFormField {
  LFormField(const char* name_, std::function<void(const Values&, std::string&)> text_,
             std::function<void(Values&, const Values&)> take_, std::vector<LFormSpan> spans_ = {})
      : name(name_), text(std::move(text_)), take(std::move(take_)), spans(std::move(spans_)) {}

  const char* name;
  std::function<void(const Values&, std::string&)> text;
  std::function<void(Values&, const Values&)> take;
  std::vector<LFormSpan> spans;
  std::vector<LFormControl<Values>> controls;
  // The forms of a table shared by several (a bit each, such as an order's and a quote's) that show
  // the field; a form reads and writes only its own. Every form by default.
  unsigned forms = ~0u;

  LFormField& OnlyOn(unsigned which) {
    forms = which;
    return *this;
  }
};

// The refusal of a form whose texts are not all whole characters: the first control, in table
// order, whose text is not valid UTF-8 or, with controlBytes, holds a control byte (a multi-line
// text may hold tabs and line ends) is refused under its field's name, at the control (at
// noControl when the control is the form's own, such as a list). Saved when every text is clean: a
// half character or a control byte would otherwise be stored, and shown, as it came. A form whose
// own checks name control bytes more precisely (a name's) leaves them to those checks.
inline constexpr char kLBrokenTextRefusal[] = "This text holds bytes that are not valid characters.";
bool LIsCleanFormText(LFormBinding binding, std::string_view text, bool controlBytes);
template <class Values>
LOperationOutcome LRefuseBrokenFormText(const std::vector<LFormField<Values>>& fields, const Values& values,
                                        bool controlBytes, int32_t noControl = 0) {
  std::string text;
  for (const LFormField<Values>& field : fields)
    for (const LFormControl<Values>& control : field.controls) {
      text.clear();
      control.show(values, text);
      if (!LIsCleanFormText(control.binding, text, controlBytes))
        return LOperationOutcome::Refused(control.control > 0 ? control.control : noControl, field.name,
                                          kLBrokenTextRefusal);
    }
  return LOperationOutcome::Saved();
}

// A field that is one member of the values (a text, a number or a flag).
inline void LAppendFormText(std::string& out, const LShortString& value) { out += value.c_str(); }
inline void LAppendFormText(std::string& out, const LLongString& value) { out += value.c_str(); }
inline void LAppendFormText(std::string& out, const std::string& value) { out += value; }
inline void LAppendFormText(std::string& out, bool value) { out += value ? "1" : "0"; }
inline void LAppendFormText(std::string& out, int32_t value) { out += std::to_string(value); }
inline void LAppendFormText(std::string& out, int64_t value) { out += std::to_string(value); }
// A list of texts (the ticked items of a kCheckList): each closed by '\x1e'.
inline void LAppendFormText(std::string& out, const std::vector<std::string>& items) {
  for (const std::string& item : items) (out += item) += '\x1e';
}

// A member read back from its control's text: a text as it is, a flag from "1", a number from its
// decimal digits (cut towards zero; no digits read as 0).
inline void LReadFormText(std::string_view text, LShortString& value) { value = text; }
inline void LReadFormText(std::string_view text, LLongString& value) { value.AssignText(text); }
inline void LReadFormText(std::string_view text, std::string& value) { value = text; }
inline void LReadFormText(std::string_view text, bool& value) { value = text == "1"; }
void LReadFormText(std::string_view text, int32_t& value);
void LReadFormText(std::string_view text, int64_t& value);
// The items of a list's text; a last item left open counts as well.
void LReadFormText(std::string_view text, std::vector<std::string>& items);

// A field that is one member of the values at path, such as
// QM_FORM_FIELD(LCustomerSheetValues, "Phone", customer.phone).
#define QM_FORM_FIELD(Values, label, path)                                                                \
  LFormField<Values> {                                                                                     \
    label, [](const Values& v, std::string& out) { out.clear(); LAppendFormText(out, v.path); },          \
        [](Values& to, const Values& from) { to.path = from.path; }                                         \
  }

// A field made of members of the values compared and copied together (such as the terms with
// their days). Each member's text is closed by a byte no text holds.
template <class Values, class... Members>
LFormField<Values> LFormMembers(const char* name, Members Values::*... members) {
  return {name,
          [=](const Values& values, std::string& out) {
            out.clear();
            ((LAppendFormText(out, values.*members), out += '\x1f'), ...);
          },
          [=](Values& to, const Values& from) { ((to.*members = from.*members), ...); },
          {LFormSpanOf(members)...}};
}

// The span of member of the part of Values (a page of a sheet's values) that part names.
template <class Values, class Part, class T>
LFormSpan LFormSpanOf(Part Values::*part, T Part::*member) {
  const LFormSpan outer = LFormSpanOf(part);
  const LFormSpan inner = LFormSpanOf(member);
  return {outer.offset + inner.offset, inner.size, inner.align};
}

// The control of the member that at(values) gives (for a const and a non-const values alike) with
// binding, shown by its own text (LAppendFormText, LReadFormText); span is where that member lies.
template <class Values, class At>
LFormControl<Values> LFormBindAt(LFormBinding binding, int control, At at, LFormSpan span) {
  LFormControl<Values> bound;
  bound.binding = binding;
  bound.control = control;
  bound.show = [at](const Values& values, std::string& out) {
    out.clear();
    LAppendFormText(out, at(values));
  };
  bound.read = [at](Values& values, std::string_view text) { LReadFormText(text, at(values)); };
  bound.append = [at](const Values& values, std::string& out) { LAppendFormText(out, at(values)); };
  bound.take = [at](Values& to, const Values& from) { at(to) = at(from); };
  bound.span = span;
  return bound;
}

// The control of member with binding, shown by its own text (LAppendFormText, LReadFormText).
template <class Values, class T>
LFormControl<Values> LFormBind(LFormBinding binding, int control, T Values::*member) {
  return LFormBindAt<Values>(
      binding, control, [member](auto& values) -> auto& { return values.*member; }, LFormSpanOf(member));
}

// The same for member of the part of the values that part names: (values.*part).*member.
template <class Values, class Part, class T>
LFormControl<Values> LFormBind(LFormBinding binding, int control, Part Values::*part, T Part::*member) {
  return LFormBindAt<Values>(
      binding, control, [part, member](auto& values) -> auto& { return (values.*part).*member; },
      LFormSpanOf(part, member));
}

// The page's own control of a member that another control of the field holds (the page shows it
// another way than the window does): only on the page, as field id, shown and read by show and
// read; the field's text and copy are the other control's.
template <class Values>
LFormControl<Values> LFormPageView(LFormBinding binding, int id, std::function<void(const Values&, std::string&)> show,
                                   std::function<void(Values&, std::string_view)> read) {
  LFormControl<Values> view;
  view.binding = binding;
  view.webControl = id;
  view.show = std::move(show);
  view.read = std::move(read);
  return view;
}

// A number member's control made a choice of a fixed list (a pull-down, or a radio group when
// bound as kRadio): the item at place k stands for choices[k]; a value the list lacks shows as the
// item at place fallback, and a place outside the list (no button chosen) reads as that item. A
// radio group's fallback may be -1: a value the list lacks chooses no button, and no button
// chosen reads as 0.
template <class Values>
LFormControl<Values> LFormByPlace(LFormControl<Values> bound, std::vector<int32_t> choices, int fallback) {
  if (bound.binding != LFormBinding::kRadio) bound.binding = LFormBinding::kChoice;
  if (bound.binding == LFormBinding::kRadio && bound.buttons.empty())
    for (int k = 0; k < int(choices.size()); ++k) bound.buttons.push_back(k);
  bound.byPosition = true;
  bound.show = [show = bound.show, choices, fallback](const Values& values, std::string& out) {
    show(values, out);
    int32_t value = 0;
    LReadFormText(out, value);
    int place = fallback;
    for (size_t k = 0; k < choices.size(); ++k)
      if (choices[k] == value) place = int(k);
    out = std::to_string(place);
  };
  bound.read = [read = bound.read, choices, fallback](Values& values, std::string_view text) {
    int32_t place = 0;
    LReadFormText(text, place);
    if (place < 0 || size_t(place) >= choices.size()) place = fallback;
    read(values, place < 0 ? "0" : std::to_string(choices[size_t(place)]));
  };
  return bound;
}

// A number member's control made a pull-down by place: the item at place k stands for k.
template <class Values>
LFormControl<Values> LFormPlaceOf(LFormControl<Values> bound) {
  bound.binding = LFormBinding::kChoice;
  bound.byPosition = true;
  return bound;
}

// A choice of a fixed list for a number member (LFormByPlace).
template <class Values>
LFormControl<Values> LFormChoiceOf(int control, int32_t Values::*member, std::vector<int32_t> choices, int fallback) {
  return LFormByPlace(LFormBind(LFormBinding::kChoice, control, member), std::move(choices), fallback);
}

// A choice of a fixed list for a flag: the item at place 1 is set.
template <class Values>
LFormControl<Values> LFormChoiceOf(int control, bool Values::*member) {
  LFormControl<Values> bound = LFormBind(LFormBinding::kChoice, control, member);
  bound.byPosition = true;
  return bound;
}

// A radio group for a number member, button k standing for choices[k] (LFormByPlace): the buttons
// are numbered from control up, or lie at control + offsets[k].
template <class Values>
LFormControl<Values> LFormRadioOf(int control, int32_t Values::*member, std::vector<int32_t> choices, int fallback,
                                  std::vector<int> offsets = {}) {
  LFormControl<Values> bound = LFormBind(LFormBinding::kRadio, control, member);
  bound.buttons = std::move(offsets);
  return LFormByPlace(std::move(bound), std::move(choices), fallback);
}

// A radio group of two buttons for a flag: the button at control + 1 sets it; with none chosen
// the flag is clear.
template <class Values>
LFormControl<Values> LFormRadioOf(int control, bool Values::*member) {
  LFormControl<Values> bound = LFormChoiceOf(control, member);
  bound.binding = LFormBinding::kRadio;
  bound.buttons = {0, 1};
  return bound;
}

// A field shown by controls, compared and copied as their members together (each member's text
// closed as LFormMembers closes it, so that both make the same digests).
template <class Values>
LFormField<Values> LFormBound(const char* name, std::vector<LFormControl<Values>> controls) {
  std::vector<LFormSpan> spans;
  for (const LFormControl<Values>& control : controls)
    if (control.append) spans.push_back(control.span);
  LFormField<Values> field(
      name,
      [controls](const Values& values, std::string& out) {
        out.clear();
        for (const LFormControl<Values>& control : controls) {
          if (!control.append) continue;
          control.append(values, out);
          out += '\x1f';
        }
      },
      [controls](Values& to, const Values& from) {
        for (const LFormControl<Values>& control : controls)
          if (control.take) control.take(to, from);
      },
      std::move(spans));
  field.controls = std::move(controls);
  return field;
}

// A field of a list member that each form shows and reads itself (rows of a grid, lines of a
// list), with no control of the table: its text is every item's by appendItem, each closed by a
// byte no text holds.
template <class Values, class Item>
LFormField<Values> LFormListField(const char* name, std::vector<Item> Values::*list,
                                  void (*appendItem)(const Item&, std::string&)) {
  return {name,
          [list, appendItem](const Values& values, std::string& out) {
            out.clear();
            for (const Item& item : values.*list) {
              appendItem(item, out);
              out += '\x1e';
            }
          },
          [list](Values& to, const Values& from) { to.*list = from.*list; },
          {LFormSpanOf(list)}};
}

// How many members an aggregate type has: the most initializers its braces take.
namespace lform_detail {
struct AnyMember {
  template <class T>
  operator T() const;
};
template <class T, class... Taken>
constexpr size_t AggregateMembers() {
  if constexpr (requires { T{Taken{}..., AnyMember{}}; })
    return AggregateMembers<T, Taken..., AnyMember>();
  else
    return sizeof...(Taken);
}
}  // namespace lform_detail

// What a form table says of its values type, for the check that it covers every member: the
// type's size, alignment and number of members, and the spans of the table's fields and of the
// members the form does not show (notShown: keys, the record method, what the form takes from
// elsewhere).
struct LFormTableLayout {
  const char* values = "";
  size_t size = 0;
  size_t align = 1;
  size_t members = 0;
  std::vector<LFormSpan> spans;
};

template <class Values>
LFormTableLayout LFormLayoutOf(const char* name, const std::vector<LFormField<Values>>& fields,
                               std::vector<LFormSpan> notShown) {
  LFormTableLayout layout{name, sizeof(Values), alignof(Values), lform_detail::AggregateMembers<Values>(),
                          std::move(notShown)};
  for (const LFormField<Values>& field : fields)
    layout.spans.insert(layout.spans.end(), field.spans.begin(), field.spans.end());
  return layout;
}

// The layouts of a values type made of parts (the pages of a sheet, each a struct): one of Values
// whose members are the parts and those of notShown outside every part, and one of each part with
// the members of fields and of notShown that lie in it. parts are the spans of the parts
// (LFormSpanOf(part)), each part layout comes from LFormPartLayoutOf.
template <class Values>
LFormTableLayout LFormOuterLayoutOf(const char* name, const std::vector<LFormSpan>& parts,
                                    const std::vector<LFormSpan>& notShown) {
  LFormTableLayout layout{name, sizeof(Values), alignof(Values), lform_detail::AggregateMembers<Values>(), parts};
  for (const LFormSpan& span : notShown) {
    bool inPart = false;
    for (const LFormSpan& part : parts) inPart |= span.offset >= part.offset && span.offset < part.offset + part.size;
    if (!inPart) layout.spans.push_back(span);
  }
  return layout;
}
template <class Values, class Part>
LFormTableLayout LFormPartLayoutOf(const char* name, const std::vector<LFormField<Values>>& fields, Part Values::*part,
                                   const std::vector<LFormSpan>& notShown) {
  const LFormSpan outer = LFormSpanOf(part);
  LFormTableLayout layout{name, sizeof(Part), alignof(Part), lform_detail::AggregateMembers<Part>(), {}};
  auto take = [&](const LFormSpan& span) {
    if (span.offset >= outer.offset && span.offset < outer.offset + outer.size)
      layout.spans.push_back({span.offset - outer.offset, span.size, span.align});
  };
  for (const LFormField<Values>& field : fields)
    for (const LFormSpan& span : field.spans) take(span);
  for (const LFormSpan& span : notShown) take(span);
  return layout;
}

// What is wrong with a layout: a member that no span covers (bytes that are no padding, or fewer
// spans than members) or that two spans cover. Empty when the table and its list of members not
// shown cover every member of the type once.
std::vector<std::string> LFormLayoutFaults(const LFormTableLayout& layout);

// Remembers every field of fields for the record key: as stored (the record when the form opened)
// and as shown.
template <class Values>
void LRememberForm(const std::vector<LFormField<Values>>& fields, const char* key, const Values& stored,
                   const Values& shown, LFormBase& base) {
  base = LFormBase();
  base.SetKey(key);
  std::string a, b;
  for (const LFormField<Values>& field : fields) {
    field.text(stored, a);
    field.text(shown, b);
    base.Add(field.name, a, b);
  }
}

// The fields that another save changed since the form opened and its user changed too.
struct LFormConflict {
  std::vector<std::string> fields;
  int changed = 0;  // how many fields of the table the form changed
  bool IsEmpty() const { return fields.empty(); }
};

// Merges edited with stored (the record as it is now, read under the form-edit lock) by base: see
// the file comment. Fields the base does not know keep the edited text. Returns the conflicts; when
// there are any, edited is left as it was.
template <class Values>
LFormConflict LMergeFormEdits(const std::vector<LFormField<Values>>& fields, const LFormBase& base,
                              const Values& stored, Values& edited) {
  LFormConflict conflict;
  std::string now, mine;
  std::vector<const LFormField<Values>*> unchanged;
  for (const LFormField<Values>& field : fields) {
    if (!base.Knows(field.name)) continue;
    field.text(stored, now);
    field.text(edited, mine);
    if (base.WasShown(field.name, mine)) {
      unchanged.push_back(&field);
      continue;
    }
    ++conflict.changed;
    if (!base.WasStored(field.name, now) && LFormText(now) != LFormText(mine)) {
      conflict.fields.emplace_back(field.name);
    }
  }
  if (!conflict.IsEmpty()) return conflict;
  for (const LFormField<Values>* field : unchanged) field->take(edited, stored);
  return conflict;
}

// The refusal of a conflict: "Another user changed the Items and Comments of this invoice since you
// opened it. Nothing was saved: open the invoice again to see their changes." what names the record
// kind ("invoice", "customer").
LOperationOutcome LFormConflictOutcome(const LFormConflict& conflict, const char* what);

// The save of a sheet that edits a stored record, for a values whose base (values.formBase) is of
// the record: under the business's form-edit lock, read(stored) reads the record as the sheet
// shows it (false: it has gone, and save(values) runs as it is), keep(merged, stored) gives the
// pages the sheet did not open what is stored, the merge runs, and save(merged) writes. A conflict
// is refused (what names the record kind); a sheet saved as shown writes nothing.
template <class Values, class Read, class Keep, class Save>
LOperationOutcome LSaveFormEdits(const std::vector<LFormField<Values>>& fields, const char* dataFolder,
                                 const char* what, const Values& values, Read read, Keep keep, Save save);

// The refusal of a form whose base does not read (damaged, or made for another record).
LOperationOutcome LFormBaseOutcome(const char* what);

// The exclusive lock of a business that every form save holds from its read of the stored record
// through its write: the file "FormEdits.lock" in the business's data folder. It is taken before
// any other lock of the save (store step, records, books) and never while one is held, so it
// cannot take part in a lock cycle. Two holders in one process exclude each other as two
// processes do.
class LFormEditLock {
 public:
  LFormEditLock() = default;
  LFormEditLock(const LFormEditLock&) = delete;
  LFormEditLock& operator=(const LFormEditLock&) = delete;
  ~LFormEditLock() { Release(); }

  // Waits at most the record lock time-out. False when the lock was not granted in time or its file
  // cannot be opened or made (mode 0600).
  [[nodiscard]] bool Acquire(const char* dataFolder);
  void Release();

 private:
  int m_fd = -1;
};

// The refusal of a save whose form-edit lock was not granted.
LOperationOutcome LFormLockOutcome(const char* what);

// The save of a form that edits a stored record, for the operations of every record kind: holds
// the form-edit lock of the business in dataFolder, reads the stored record with load (false when
// it is not on file), lets keep(merged, stored) take over what the form does not carry, merges
// values with it by base (LMergeFormEdits) and runs save over the merged copy, which save may
// change (an operation clears its form base there, so that the save it calls does not merge
// again). With skipUnchanged a merge that changes no field answers Saved without saving. A record
// not on file runs save over a copy of values as they are. The refusals: LFormLockOutcome,
// LFormConflictOutcome, what naming the record kind.
template <class Values, class Load, class Keep, class Save>
LOperationOutcome LSaveFormEditsWith(const char* dataFolder, const std::vector<LFormField<Values>>& fields,
                                     const LFormBase& base, const char* what, const Values& values, Load load,
                                     Keep keep, Save save, bool skipUnchanged) {
  LFormEditLock lock;
  if (!lock.Acquire(dataFolder)) return LFormLockOutcome(what);
  Values merged = values;
  Values stored;
  if (!load(stored)) return save(merged);
  keep(merged, stored);
  const LFormConflict conflict = LMergeFormEdits(fields, base, stored, merged);
  if (!conflict.IsEmpty()) return LFormConflictOutcome(conflict, what);
  if (skipUnchanged && conflict.changed == 0) return LOperationOutcome::Saved();
  return save(merged);
}

// LSaveFormEditsWith keeping nothing and saving also when nothing changed (a document's save
// records it, changed or not).
template <class Values, class Load, class Save>
LOperationOutcome LSaveFormEdits(const char* dataFolder, const std::vector<LFormField<Values>>& fields,
                                 const LFormBase& base, const char* what, const Values& values, Load load, Save save) {
  return LSaveFormEditsWith(
      dataFolder, fields, base, what, values, load, [](Values&, const Values&) {}, save, false);
}

// LSaveFormEditsWith by the values' own formBase, answering Saved without saving when nothing
// changed (a sheet saved unchanged leaves its record as it is).
template <class Values, class Read, class Keep, class Save>
LOperationOutcome LSaveFormEdits(const std::vector<LFormField<Values>>& fields, const char* dataFolder,
                                 const char* what, const Values& values, Read read, Keep keep, Save save) {
  return LSaveFormEditsWith(dataFolder, fields, values.formBase, what, values, read, keep, save, true);
}
