/*
 * Gives a business its country-dependent settings: currency, document texts, tax rates and tax
 * accounts, kept mostly as records of its Misc table. A hook calls SetUpBusiness when a business
 * is opened, and the Init field of Options decides the path: without it the full set-up runs, with
 * it just the tax-rate updates are applied. Currency data flows from the country code to a symbol
 * and digits, from the symbol to the names, and then into Options. Init is saved after the other
 * records, so an interrupted set-up repeats. SetNewBusinessCountry uses the same steps to move a
 * business to another country.
 */
#include "business/setup/new_business.h"

#include <strings.h>

#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_amounts.h"
#include "business/tax/business_text.h"
#include "business/tax/country_tax_defaults.h"
#include "foundation/formats/money.h"
#include "foundation/log/program_log.h"

namespace {

// Pairs a currency symbol with a name. Currencies share symbols, so a symbol may stand in several
// rows: "kr" is listed for Krona and then Krone, and a search for it ends at Krona.
struct LSymbolName {
  const char* symbol;
  const char* name;
};

// Searched in this order; the first row whose symbol matches exactly wins.
constexpr LSymbolName kCurrencyNames[] = {
    {"؋", "Afghani"}, {"฿", "Baht"}, {"B/.", "Balboa"}, {"Bs", "Bolivar"}, {"$b", "Boliviano"}, {"¢", "Cedi"},
    {"₡", "Colon"}, {"KM", "Convertible Marka"}, {"C$", "Cordoba"}, {"ден", "Denar"}, {"Дин.", "Dinar"},
    {"$", "Dollar"}, {"$", "Dollars"}, {"BZ$", "Dollar"}, {"J$", "Dollar"}, {"NT$", "Dollar"}, {"TT$", "Dollar"},
    {"Z$", "Dollar"}, {"₫", "Dong"}, {"€", "Euro"}, {"Ft", "Forint"}, {"CHF", "Franc"}, {"Gs", "Guarani"},
    {"ƒ", "Guilder"}, {"₴", "Hryvnia"}, {"K", "Kina"}, {"₭", "Kip"}, {"Kč", "Koruna"}, {"kr", "Krona"},
    {"kr", "Krone"}, {"kn", "Kuna"}, {"Lek", "Lek"}, {"L", "Lempira"}, {"lei", "Leu"}, {"лв", "Lev"}, {"₺", "Lira"},
    {"ман", "Manat"}, {"MT", "Metical"}, {"₦", "Naira"}, {"₱", "Peso"}, {"RD$", "Peso"}, {"$U", "Peso"},
    {"$", "Peso"}, {"£", "Pound"}, {"P", "Pula"}, {"Q", "Quetzal"}, {"R", "Rand"}, {"R$", "Real"}, {"៛", "Riel"},
    {"RM", "Ringgit"}, {"руб", "Ruble"}, {"₹", "Rupee"}, {"Rp", "Rupiah"}, {"₪", "Shekel"}, {"S", "Shilling"},
    {"S/.", "Sol"}, {"лв", "Som"}, {" kr", "Svenska kronor"}, {"лв", "Tenge"}, {"₮", "Tughrik"}, {"₩", "Won"},
    {"¥", "Yen"}, {"¥", "Yuan"}, {"zł", "Zloty"},
};

// Pairs a currency name, as spelled in kCurrencyNames, with the name of its smaller unit.
struct LNameSubunit {
  const char* name;
  const char* subunit;
};

// Row order matters: the search stops at the first row carrying the name, and
// GetBusinessCurrencyNames steps one or two rows further for some countries. A row inserted or
// moved can therefore change the subunit they receive.
constexpr LNameSubunit kSubunits[] = {
    {"Afghani", "Pul"}, {"Baht", "Satang"}, {"Balboa", "Centésimo"}, {"Bolivar", "Céntimo"},
    {"Boliviano", "Centavo"}, {"Cedi", "Pesewa"}, {"Colon", "Céntimo"}, {"Convertible Marka", "Fening"},
    {"Cordoba", "Centavo"}, {"Denar", "Deni"}, {"Dinar", "Para"}, {"Dollar", "Cent"}, {"Dong", "Hào"},
    {"Euro", "Cent"}, {"Forint", "Fillér"}, {"Franc", "Rappen"}, {"Guarani", "Céntimo"}, {"Guilder", "Cent"},
    {"Hryvnia", "Kopiyka"}, {"Kina", "Toea"}, {"Kip", "Att"}, {"Koruna", "Haléř"}, {"Krona", "Eyrir"},
    {"Krone", "Øre"}, {"Kuna", "Lipa"}, {"Lek", "Qindarkë"}, {"Lempira", "Centavo"}, {"Leu", "Ban"},
    {"Lev", "Stotinka"}, {"Lira", "Kuruş"}, {"Manat", "Qəpik"}, {"Metical", "Centav"}, {"Naira", "Kobo"},
    {"Peso", "Centavo"}, {"Pound", "Penny"}, {"Pound", "Piaster"}, {"Pound", "Piastre"}, {"Pula", "Thebe"},
    {"Quetzal", "Centavo"}, {"Rand", "Cent"}, {"Real", "Centavo"}, {"Riel", "Sen"}, {"Ringgit", "Sen"},
    {"Ruble", "Kapyeyka"}, {"Rupee", "Cent"}, {"Rupiah", "Sen"}, {"Shekel", "Agora"}, {"Shilling", "Cent"},
    {"Sol", "Céntimo"}, {"Som", "Tiyin"}, {"Svenska kronor", "Öre"}, {"Tenge", "Tïın"}, {"Tughrik", "Möngö"},
    {"Won", "Jeon"}, {"Yen", "Sen"}, {"Yuan", "Fen"}, {"Zloty", "Grosz"},
};
constexpr size_t kSubunitCount = sizeof kSubunits / sizeof kSubunits[0];

// A null country matches no code, so callers need not test for it. Letter case is ignored: "us"
// equals "US".
bool NewBusinessSameCountry(const char* country, const char* code) { return country && strcasecmp(country, code) == 0; }

struct LMiscText {
  const char* record;
  const char* notes;
};

// The invoice and order texts are not in this table because SetUpBusiness sets them itself, on the
// records it also hands to ApplyCountryDefaults.
constexpr LMiscText kDocumentTexts[] = {
    {kMiscQuote, "Please contact us for more information about quote options."},
    {kMiscReceipt, "Please contact us for more information about this receipt."},
    {kMiscCreditNote, "Please contact us for more information about this credit note."},
    {kMiscPackingSlip, "Please contact us for more information about this slip."},
    {kMiscPOrder, "Please contact us for more information about this order options."},
    {kMiscBill, "Please contact us for more information about this bill."},
};
constexpr const char* kFooterText = "Thank you for your business.";

// Countries whose system of measurement is not metric.
bool IsMetricCountry(const char* country) {
  // A null country fails all three comparisons and so counts as metric.
  return !(NewBusinessSameCountry(country, "US") || NewBusinessSameCountry(country, "LR") || NewBusinessSameCountry(country, "MM"));
}

struct LCurrencyMoney {
  // Three letters and the terminating zero, so strcmp can read the code as ordinary text.
  const char code[4];
  const char* symbol;
  int digits;
};

// The symbols and minor digits of the currencies a business is most often kept in.
constexpr LCurrencyMoney kCurrencyMoney[] = {
    {"USD", "$", 2},   {"EUR", "€", 2},  {"GBP", "£", 2},   {"CAD", "$", 2},    {"AUD", "$", 2},   {"NZD", "$", 2},
    {"ZAR", "R", 2},   {"INR", "₹", 2},  {"JPY", "¥", 0},   {"CNY", "¥", 2},    {"CHF", "CHF", 2}, {"SEK", "kr", 2},
    {"NOK", "kr", 2},  {"DKK", "kr", 2}, {"ISK", "kr", 0},  {"PLN", "zł", 2},   {"CZK", "Kč", 2},  {"HUF", "Ft", 2},
    {"ILS", "₪", 2},   {"PHP", "₱", 2},  {"MXN", "$", 2},   {"BRL", "R$", 2},   {"SGD", "$", 2},   {"HKD", "$", 2},
    {"MYR", "RM", 2},  {"KRW", "₩", 0},  {"TRY", "₺", 2},   {"THB", "฿", 2},    {"IDR", "Rp", 2},  {"CLP", "$", 0},
    {"JMD", "J$", 2},  {"TTD", "TT$", 2}, {"BZD", "BZ$", 2}, {"TWD", "NT$", 2}, {"NGN", "₦", 2},  {"UAH", "₴", 2},
    {"VND", "₫", 0},   {"RON", "lei", 2}, {"BGN", "лв", 2},  {"ARS", "$", 2},    {"COP", "$", 2},   {"PEN", "S/.", 2},
};

// The money and country fields of a business's Options: currency code, symbol, place, digits,
// separators, names and the country's measurement units.
void WriteCountryMoney(LDataRecord& options, const LRegionalSettings& regional, const char* country) {
  // Fills the record without saving it; the commit is left to the caller. The regional settings
  // must be complete by now, as they are copied unchanged.
  options.SetString("CurrencyType", LCurrencyCodeOfCountry(country));
  options.SetString("CurrencySymbol", regional.m_currencySymbol.c_str());
  options.SetInt("CurrencyOrder", regional.m_currencyOrder);
  options.SetInt("CurrencyDigits", regional.m_currencyDigits);
  options.SetString("DecimalSymbol", regional.m_decimalSymbol.c_str());
  options.SetString("ThousandsSymbol", regional.m_thousandsSymbol.c_str());
  options.SetInt("MeasurementUnits", IsMetricCountry(country) ? kUnitsMetric : kUnitsNotMetric);
  LShortString name, subunit;
  // The names are derived from the symbol stored above, so name and symbol agree even where the
  // currency was chosen before the first opening.
  GetBusinessCurrencyNames(regional.m_currencySymbol.c_str(), country, name, subunit);
  options.SetString("CurrencyName", name.c_str());
  options.SetString("CurrencySubunit", subunit.c_str());
  options.SetString("CountryCode", country);
}

// True when a field of record other than name was set or deleted since it was read.
bool ChangedBeyond(const LDataRecord& record, const char* name) {
  // The walk ends at the first other modified field. A record in which nothing but the named field
  // was modified gives false, as does an unmodified one.
  for (const LDataField* field = record.FirstField(); field; field = field->m_next)
    if (field->m_modified && strcmp(field->m_name, name) != 0) return true;
  return false;
}

}  // namespace

// Builds the settings from defaults, so nothing the caller had in them survives. Symbol and digits
// come from kCurrencyMoney: the code JPY gives "¥" and 0 digits. Separators and symbol position
// come from the system locale, and just when that locale belongs to the same country.
void LCurrencySettingsOfCountry(const char* country, LRegionalSettings* settings) {
  const char* code = LCurrencyCodeOfCountry(country);
  *settings = LRegionalSettings();
  // The code itself serves as the symbol until a row is found, so a currency outside the table is
  // shown by its code and keeps the default digits.
  settings->m_currencySymbol = code;
  for (const LCurrencyMoney& row : kCurrencyMoney) {
    if (strcmp(row.code, code) != 0) continue;
    settings->m_currencySymbol = row.symbol;
    settings->m_currencyDigits = row.digits;
    break;
  }
  LShortString localeCountry;
  LGetLocaleCountryCode(localeCountry);
  LRegionalSettings local;
  // A locale of another country would bring foreign separators, and one without a currency symbol
  // is not used for money at all. The table's symbol and digits stay in either case.
  if (NewBusinessSameCountry(country, localeCountry.c_str()) && LRegionalSettingsFromLocale("", &local) &&
      !local.m_currencySymbol.IsEmpty()) {
    settings->m_decimalSymbol = local.m_decimalSymbol;
    settings->m_thousandsSymbol = local.m_thousandsSymbol;
    settings->m_currencyOrder = local.m_currencyOrder;
  }
  // Runs last, so it covers the symbols from the table and those from the locale alike.
  settings->CutSymbols();
}

// The symbol is tested before the country. "€" gives Euro and Cent even in IL, while "$" in PH
// matches no symbol test, reaches the country tests and gives Peso and Sentimo. A null symbol is
// treated as empty, and with no match at all the result is Dollar and Cent.
void GetCurrencyNames(const char* symbol, const char* country, LShortString& name, LShortString& subunit) {
  const char* s = symbol ? symbol : "";
  const char* n = "Dollar";
  const char* u = "Cent";
  if (strcmp(s, "CHF") == 0) {
    n = "Franc", u = "Centimes";
  } else if (strcmp(s, "R") == 0) {
    n = "Rand", u = "Cent";
  } else if (strcmp(s, "£") == 0) {
    n = "Pound", u = "Pence";
  } else if (strcmp(s, "€") == 0) {
    n = "Euro", u = "Cent";
  } else if (strcmp(s, "₹") == 0) {
    n = "Rupee", u = "Paisa";
  } else if (strcmp(s, "¥") == 0) {
    if (NewBusinessSameCountry(country, "CN")) {
      n = "Yuan", u = "";
    } else {
      n = "Yen", u = "Sen";
    }
  } else if (NewBusinessSameCountry(country, "IL")) {
    n = "Shekel", u = "Agora";
  } else if (NewBusinessSameCountry(country, "PH")) {
    n = "Peso", u = "Sentimo";
  }
  name = n;
  subunit = u;
}

// Refines the result of GetCurrencyNames, where "Dollar" can also mean that nothing matched. For
// "zł" it first gets Dollar and Cent, then finds Zloty in kCurrencyNames and Grosz in kSubunits. A
// symbol in neither place ends as Dollars and Cent. The symbol must not be null here, because it
// is compared directly.
void GetBusinessCurrencyNames(const char* symbol, const char* country, LShortString& name, LShortString& subunit) {
  GetCurrencyNames(symbol, country, name, subunit);
  if (strcasecmp(name.c_str(), "Dollar") == 0 && strcasecmp(symbol, "$") != 0) {
    for (const LSymbolName& row : kCurrencyNames) {
      if (strcmp(row.symbol, symbol) != 0) continue;
      name = row.name;
      for (size_t i = 0; i < kSubunitCount; ++i) {
        if (strcmp(kSubunits[i].name, row.name) != 0) continue;
        size_t pick = i;
        if (NewBusinessSameCountry(country, "EG") || NewBusinessSameCountry(country, "IS")) pick = i + 1;
        if (NewBusinessSameCountry(country, "LB") || NewBusinessSameCountry(country, "SY")) pick = i + 2;
        // The bound keeps a step from the last rows inside the table; the subunit found earlier
        // then stays.
        if (pick < kSubunitCount) subunit = kSubunits[pick].subunit;
        break;
      }
      break;
    }
  }
  // Comes after the table search, since that search recognises the undecided case by the singular,
  // and since rows such as "J$" yield "Dollar" again.
  if (strcasecmp(name.c_str(), "Dollar") == 0) name = "Dollars";
}

bool InitDefaultDocumentTexts(const LProfile& profile) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  bool saved = true;
  for (const LMiscText& text : kDocumentTexts) {
    LDataRecord record;
    record.Get(misc.c_str(), text.record);
    record.SetString("NotesText", text.notes);
    record.SetString("FooterText", kFooterText);
    // Commit stands on the left so that it runs even after an earlier record failed; one failure
    // does not keep the remaining texts from being saved.
    saved = record.Commit() && saved;
  }
  return saved;
}

// Without Init it does the full set-up; with Init it applies rate updates and saves the Tax record
// just when more than the check date changed. Because a failed first run is repeated from the
// start, each step has to tolerate finding its own earlier results.
bool SetUpBusiness(LProfile& profile, const char* country, const char* today) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord options, tax;
  LoadOptionsRecord(options, misc.c_str());
  tax.Get(misc.c_str(), kMiscTax);
  if (options.GetInt("Init", 0) != 0) {
    ApplyTaxRateUpdates(country, tax, "", today);
    // The web server opens the business for every request: a look that found no new rate leaves
    // the record as it is, rather than saving the date of the look alone at each opening.
    if (ChangedBeyond(tax, kTaxUpdatesCheckDateField)) return tax.Commit();
    tax.AttachStorage(nullptr);  // drops the binding without the save a dirty record gets at its end
    return true;
  }
  LDataRecord invoice, order;
  invoice.Get(misc.c_str(), kMiscInvoice);
  order.Get(misc.c_str(), kMiscOrder);
  invoice.SetString("NotesText", "Please contact us for more information about invoice options.");
  invoice.SetString("FooterText", kFooterText);
  order.SetString("NotesText", "Please contact us for more information about this order options.");
  order.SetString("FooterText", kFooterText);
  if (!InitDefaultDocumentTexts(profile)) return false;

  // A reference, not a copy: the currency and fallback separators set below take effect in the
  // open profile without a reload.
  LRegionalSettings& regional = profile.m_regional;
  // Money follows the country's currency unless a currency was chosen before the first opening.
  if (!options.HasField("CurrencySymbol")) LCurrencySettingsOfCountry(country, &regional);
  // Catches symbols left empty by the profile or the locale, so that Options does not receive an
  // empty symbol or separator.
  if (regional.m_currencySymbol.IsEmpty()) regional.m_currencySymbol = "$";
  if (regional.m_decimalSymbol.IsEmpty()) regional.m_decimalSymbol = ".";
  if (regional.m_thousandsSymbol.IsEmpty()) regional.m_thousandsSymbol = ",";
  WriteCountryMoney(options, regional, country);
  if (!ApplyCountryDefaults(profile, country, options, tax, invoice, order, today)) return false;
  // The records are saved before Init, so a set-up cut short is done again next time.
  if (!invoice.Commit() || !order.Commit() || !tax.Commit() || !options.Commit()) return false;
  // CreateTaxAccounts is given the profile and not the tax record, so the rates are committed
  // before it is called.
  if (!CreateTaxAccounts(profile)) return false;
  // The same Options record is committed a second time, now with the mark that sends later
  // openings down the short path.
  options.SetString("Init", "1");
  return options.Commit();
}

// Replaces the money settings, country defaults and tax rates of a business, leaving Init and the
// notes texts to SetUpBusiness. With withTaxRates false the business ends with no rates and no tax
// accounts are created.
bool SetNewBusinessCountry(LProfile& profile, const char* country, bool withTaxRates) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord options, tax, invoice, order;
  LoadOptionsRecord(options, misc.c_str());
  tax.Get(misc.c_str(), kMiscTax);
  invoice.Get(misc.c_str(), kMiscInvoice);
  order.Get(misc.c_str(), kMiscOrder);
  // A local copy, so the profile keeps its former settings if a later step fails; the reload at
  // the end brings in the stored ones.
  LRegionalSettings regional;
  LCurrencySettingsOfCountry(country, &regional);
  WriteCountryMoney(options, regional, country);
  // Rates of the former country would otherwise remain wherever the new country's defaults do not
  // overwrite them.
  ClearAllTaxRates(tax);
  if (!ApplyCountryDefaults(profile, country, options, tax, invoice, order)) return false;
  // Has to follow ApplyCountryDefaults, so that rates set by the defaults are removed as well.
  if (!withTaxRates) ClearAllTaxRates(tax);
  if (!invoice.Commit() || !order.Commit() || !tax.Commit() || !options.Commit()) return false;
  if (withTaxRates && !CreateTaxAccounts(profile)) return false;
  profile.LoadRegionalSettings();
  return true;
}

namespace {

// Takes the country from the system locale at each opening, not from the CountryCode stored in
// Options.
void SetUpOpenedBusiness(LProfile& profile) {
  LShortString country;
  LGetLocaleCountryCode(country);
  if (!SetUpBusiness(profile, country.c_str())) {
    LLogErrorFormat("The set-up of the business in %s could not be saved; it is done again at its next opening.",
                    profile.DataFolder());
  }
  // Runs even when the set-up failed; the two tasks are logged separately and neither failure
  // closes the business.
  if (!KeepInvoicePaymentAmounts(profile))
    LLogErrorFormat("The amounts paid on the invoices of the business in %s could not be saved; they are saved at its next opening.",
                    profile.DataFolder());
}

}  // namespace

void LInstallBusinessSetUp() { LProfile::SetOpenHook(SetUpOpenedBusiness); }
