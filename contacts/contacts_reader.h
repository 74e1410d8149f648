#pragma once
// The user's contacts, read from vCard files (versions 2.1, 3.0 and 4.0): the people one by one,
// with the texts the customer import needs (organisation, first and last name, a telephone number
// of a given kind, an e-mail address).
//
// The address book is a .vcf file or a folder of them (a contacts folder as khard and vdirsyncer
// keep it: .vcf files in it and in its sub-folders, read in name order). The one the user keeps is
// the setting Contacts/AddressBook, else "contacts" in the user's data folder.
//
// Reading is forgiving and bounded: folded lines, quoted-printable values with soft line breaks,
// the 2.1 CHARSET parameter (ISO-8859-1 and Windows-1252 converted; bytes that are no UTF-8 read as
// Windows-1252), backslash escapes and grouped names ("item1.TEL") are understood. A logical line
// longer than kLContactLineMax drops only its own property; nested cards (2.1 AGENT) are skipped;
// a card cut off by the end of its file is kept. Links and files that are not regular are passed
// over, and so is a file larger than kLContactFileMax.
//
// Thread safety: a reader belongs to one thread; LReadVCards is reentrant.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/string.h"

inline constexpr size_t kLContactLineMax = 1 << 20;
inline constexpr uint64_t kLContactFileMax = 256ull << 20;

// The kinds the callers ask for, compared without regard to case with the vCard TYPE values.
inline constexpr char kLContactLabelWork[] = "work";
inline constexpr char kLContactLabelHome[] = "home";
inline constexpr char kLContactLabelMobile[] = "cell";

// One entry of a many-valued property (TEL, EMAIL): its TYPE values in lower case and its value.
struct LContactValue {
  std::vector<std::string> labels;
  std::string value;
};
using LContactMultiValue = std::vector<LContactValue>;

struct LContactPerson {
  std::string firstName, lastName, organization;
  LContactMultiValue phones, emails;
};

// Appends the cards of a vCard text to people, in their order.
void LReadVCards(std::string_view text, std::vector<LContactPerson>& people);

// True, and a copy of the value, for the first entry in stored order that carries label (compared
// without regard to case); false and an empty value otherwise.
bool LFindMultiValueByLabel(const LContactMultiValue& values, const char* label, std::string& out);

class LContactsReader {
 public:
  // Reads the user's address book (Contacts/AddressBook, else DATA/contacts); the count is 0 when
  // there is none or it cannot be read.
  void Open();
  // Reads the .vcf file or the folder at path instead.
  void Open(const char* path);
  // Forgets the people.
  void Close();
  int64_t Count() const { return static_cast<int64_t>(m_people.size()); }

  // Each getter empties out first; an index out of range or a missing value leaves it empty. The
  // texts are UTF-8, cut at 259 bytes on a character boundary.
  void GetFirstName(int64_t index, LShortString& out) const;
  void GetLastName(int64_t index, LShortString& out) const;
  void GetOrganization(int64_t index, LShortString& out) const;
  // The first telephone number that carries label (the import asks for kLContactLabelWork).
  void GetPhone(int64_t index, const char* label, LShortString& out) const;
  // The first e-mail address labelled home; when there is none, the first labelled work.
  void GetEmail(int64_t index, LShortString& out) const;

 private:
  const LContactPerson* Person(int64_t index) const;
  std::vector<LContactPerson> m_people;
};
