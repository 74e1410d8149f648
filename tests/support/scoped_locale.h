#pragma once
// Switches the calling thread's locale categories (all of them unless a mask is given) to a named
// locale for one scope; the process locale is left alone. ok() is false when the locale is not
// installed (locales-all provides the ones the tests name).

#include <clocale>

class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name, int mask = LC_ALL_MASK)
      : m_locale(newlocale(mask, name, static_cast<locale_t>(nullptr))) {
    if (m_locale) m_previous = uselocale(m_locale);
  }
  ~ScopedLocale() {
    if (!m_locale) return;
    uselocale(m_previous);
    freelocale(m_locale);
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool ok() const { return m_locale != static_cast<locale_t>(nullptr); }

 private:
  locale_t m_locale;
  locale_t m_previous = static_cast<locale_t>(nullptr);
};
