// The vehicle list and form, the trip list and form, and the mileage report form.
#include "web/pages/vehicle_pages.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/customer_balance.h"
#include "business/ledger/period_bounds.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string_map.h"
#include "ledger/mileage.h"
#include "reports/mileage_reports.h"
#include "reports/report_support.h"
#include "web/pages/form_page.h"
#include "web/pages/ledger_list_rows.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/form_fields.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// The limit counts bytes, as name.size() does in VehiclePropPage::OnSubmit, not letters: a name of
// 60 letters that take two bytes each is 120 bytes long and is refused.
constexpr size_t kVehicleNameMaxBytes = 100;

// "var nPrivileges = %d;" and a load handler that keeps a viewer's OK button (caption) disabled.
constexpr const char kVehiclePagesPrivilegeScript[] =
    "var nPrivileges = %d;\n"
    "function doOnLoad() {var inputs = document.getElementsByTagName('input'); for (var i = 0; i < inputs.length; "
    "i++) {if (inputs[i].value == '%J') inputs[i].disabled = (nPrivileges == 3);} if (window.EvOnLoad) EvOnLoad();}\n"
    "window.onload = doOnLoad;";

// Starts the vehicle and trip forms: the title for a new record (no id) or an existing one, OK and
// Cancel back to the list, the top links and the privilege script. Returns the record's id from
// the request, cut to 259 bytes.
std::string StartRecordForm(LWebFormPage& page, const char* addTitle, const char* editTitle, const char* list,
                            const char* okCaption, const LWebTopLink* links) {
  // An absent or empty id means a new record. It picks the title here, and in both form
  // constructors it keeps the stored record from being looked up.
  std::string id = std::string(page.Request().Param("id")).substr(0, 259);
  page.SetTitle(id.empty() ? addTitle : editTitle);
  page.SetDefaultTargets(list, list);
  page.okCaption = okCaption;
  LAddFormTopLinks(page, links);
  // The script finds the button by comparing input values with this caption, so it has to be the
  // same text as page.okCaption. With another text no input would match, and the button would stay
  // enabled for privilege 3.
  page.AddScriptFormat(kVehiclePagesPrivilegeScript, LWebScriptPrivilege(page.Request()), okCaption);
  return id;
}

// ---- Vehicles ----

constexpr LStandardTopLinks kVehicleListLinks("help/vehicleslistweb.html");

// The row with the null heading is no column but closes the table, so new columns go before it.
// Their order has to follow the order in which the row's cells are added.
const LWebColumnSpec kVehicleColumns[] = {{"Vehicle", 30, 0, true, nullptr},
                                          {"Description", 70, 0, true, nullptr},
                                          {nullptr, 0, 0, false, nullptr}};
const char* const kVehiclePhoneColumns[] = {"Vehicle", "Description", "Delete"};
// The add address carries no id, so StartRecordForm treats the page as a form for a new record.
// Its onok and oncancel both name this list, the same page StartRecordForm sets as the default for
// OK and Cancel.
const LRecordListPage::Kind kVehicleRows = {
    .columns = kVehicleColumns,
    .phoneColumns = kVehiclePhoneColumns,
    .openPage = "vehicleprop",
    .deletePage = "vehicledelete",
    .editTitle = "Edit Vehicle",
    .deleteTitle = "Delete Vehicle",
    .addAddress = "vehicleprop?onok=vehiclelist&oncancel=vehiclelist",
    .addCaption = "Add New Vehicle"};

class VehicleListPage : public LRecordListPage {
 public:
  explicit VehicleListPage(LWebRequest& request)
      : LRecordListPage(request, "Vehicles List", kVehicleListLinks, kVehicleRows) {}

 private:
  // Each inner vector holds the vehicle's name at index 0 and its description at index 1. A
  // business without vehicles adds no rows.
  void AddRecords(LProfile& profile) override {
    std::vector<std::vector<std::string>> vehicles;
    ListVehicles(profile, vehicles);
    for (const std::vector<std::string>& vehicle : vehicles) {
      const char* name = vehicle[0].c_str();
      // The name is passed as the record's key as well as its text, because VehiclePropPage looks
      // a vehicle up by its name. The callback is left with the description cell.
      AddRecordRow(name, name, name, [&](LWebTableRow& row) {
        row.AddCellFormat("%H", vehicle[1].c_str());
      });
    }
  }
};

// A vehicle's id is its stored name. The constructor settles m_opened and m_exists, and the other
// methods tell three cases apart by them: a new vehicle (m_id empty), a stored one (m_exists), and
// one that has gone (m_id set, m_exists false). BuildForm has to run before WriteBody, which
// writes out the form base made there.
class VehiclePropPage : public LWebFormPage {
 public:
  explicit VehiclePropPage(LWebRequest& request) : LWebFormPage(request, 0) {
    const LStandardTopLinks links("vehiclelist", "Vehicles List", "help/vehiclemainweb.html");
    m_id = StartRecordForm(*this, "Add New Vehicle", "Edit Vehicle", "vehiclelist", "Save Changes", links);
    m_opened = LOpenSessionBusiness(m_request, m_profile);
    // The order of the tests matters: the profile is read only after it was opened, and an empty
    // id is not looked up. A successful read also fills m_stored.
    m_exists = m_opened && !m_id.empty() && ReadVehicleValues(m_profile, m_id.c_str(), m_stored);
  }

  // For a new or vanished vehicle this returns at once, so the form base stays empty and no stored
  // values reach the fields.
  void BuildForm() override {
    if (!m_exists) return;
    LWriteFormFields(*this, m_profile, VehicleFormFields(), m_stored);
    // The form base is made from the record as it stands now and travels through the hidden field
    // "formbase". OnSubmit reads it back into values.formBase, so SaveVehicle also receives what
    // the user's editing started from.
    m_formBase = LFormBaseText(VehicleFormFields(), m_id.c_str(), m_stored, m_stored);
  }

  void WriteBody() override {
    WriteHiddenField("id", m_id.c_str());
    WriteHiddenField("formbase", m_formBase.c_str());
    WriteTextField(101, "Vehicle Name:", 100, 24);
    SetFieldTitle(101, "Enter the name of the vehicle");
    WriteTextField(102, "Vehicle Description:", 259, 24);
    m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
  }

  // Refusals found by the checks here set a field error and return false. Without an open
  // business, or for a vanished vehicle, the result is true although nothing is saved, so no error
  // is set in those two cases.
  bool OnSubmit() override {
    if (!m_opened) return true;
    if (!m_id.empty() && !m_exists) return true;            // a vehicle that has gone is not made again
    LVehicleValues values;
    LReadFormFields(*this, m_profile, VehicleFormFields(), values);
    const std::string name = values.name.c_str(), description = values.description.c_str();
    if (name.empty()) {
      SetFieldError(101, "Enter a vehicle name.");
      return false;
    }
    if (name.size() > kVehicleNameMaxBytes) {
      SetFieldError(101, "Enter a shorter vehicle name.");
      return false;
    }
    if (description.empty()) {
      SetFieldError(102, "Enter a description text.");
      return false;
    }
    // For a rename the save needs both names: with "Van" changed to "Truck", formerName is "Van"
    // and name is "Truck". For a new vehicle formerName is empty.
    values.formerName = m_id.c_str();
    // Only a stored vehicle has a form base to read back. When it cannot be read, the submit ends
    // here, before the name lookup and the save.
    if (m_exists && !ReadPostedFormBase(m_id.c_str(), "vehicle", values.formBase)) return false;
    // An unchanged name is not looked up, since the lookup would find the vehicle itself and
    // report it as its own duplicate. A new vehicle has an empty m_id, so its name is always
    // checked.
    if (name != m_id) {
      LVehicleValues other;
      if (ReadVehicleValues(m_profile, name.c_str(), other)) {
        SetFieldError(101, "A vehicle with the same name already exists.");
        return false;
      }
    }
    LShortString saved;
    const LOperationOutcome outcome = SaveVehicle(m_profile, values, saved);
    // The save can still refuse values that passed the checks above. LShowFormOutcome gets the map
    // from record fields to form fields for its messages, and its result becomes the result of the
    // submit.
    if (!outcome.IsSaved()) return LShowFormOutcome(*this, m_profile, outcome, LFormOutcomeFields(VehicleFormFields()));
    return true;
  }

 private:
  std::string m_id, m_formBase;
  LProfile m_profile;
  LVehicleValues m_stored;
  // BuildForm relies on m_exists, which implies this flag, and OnSubmit tests it first, so neither
  // uses the profile unless it was opened.
  bool m_opened = false;
  // Use m_stored only when this is true; otherwise no stored vehicle was read into it.
  bool m_exists = false;
};

// ---- Trips ----

constexpr LStandardTopLinks kTripListLinks("help/vehiclemileagelistweb.html");

// Trip Start and Trip End show odometer readings, not dates: AddRecords fills them from
// odometerStart and odometerEnd. The row with the null heading closes the table.
const LWebColumnSpec kTripColumns[] = {{"Vehicle", 45, 0, true, nullptr},
                                       {"Customer", 15, 0, true, nullptr},
                                       {"Job Code", 15, 0, true, nullptr},
                                       {"Trip Start", 15, 0, true, nullptr},
                                       {"Trip End", 15, 0, true, nullptr},
                                       {"Odometer Total", 15, 2, true, nullptr},
                                       {nullptr, 0, 0, false, nullptr}};
const char* const kTripPhoneColumns[] = {"Vehicle", "Customer", "Odometer Total", "Delete"};
const LRecordListPage::Kind kTripRows = {
    .columns = kTripColumns,
    .phoneColumns = kTripPhoneColumns,
    .openPage = "vehiclemileageprop",
    .deletePage = "vehiclemileagedelete",
    .editTitle = "Edit Vehicle",
    .deleteTitle = "Delete Vehicle Mileage",
    .addAddress = "vehiclemileageprop?onok=vehiclemileagelist&oncancel=vehiclemileagelist",
    .addCaption = "Add New Vehicle Mileage"};

class VehicleMileageListPage : public LRecordListPage {
 public:
  explicit VehicleMileageListPage(LWebRequest& request)
      : LRecordListPage(request, "Vehicle Mileage List", kTripListLinks, kTripRows) {}

 private:
  // In the rows of ListTrips, index 0 is the trip's key, 1 the vehicle, 2 the customer, 3 the job
  // code and 6 the total. The readings cost one more read for each trip, and a trip that can no
  // longer be read is left out of the list.
  void AddRecords(LProfile& profile) override {
    LTripValues trip;
    std::vector<std::vector<std::string>> rows;
    ListTrips(profile, "", rows);
    for (const std::vector<std::string>& r : rows) {
      const char* key = r[0].c_str();
      // The list rows hold the trip's dates and total; its readings come from the trip's reader.
      if (!ReadTripValues(profile, key, trip)) continue;
      // The key identifies the trip while the vehicle's name is what the row shows, because
      // several trips can share one vehicle.
      AddRecordRow(key, r[1].c_str(), r[1].c_str(), [&](LWebTableRow& row) {
        row.AddCellFormat("%H", r[2].c_str());
        row.AddCellFormat("%H", r[3].c_str());
        for (const LShortString* reading : {&trip.odometerStart, &trip.odometerEnd}) {
          row.AddCellFormatWithSortKey(reading->c_str(), "%H", reading->c_str());
          // The index is that of the cell just added, so it stays right when cells are added
          // before it. Without the numeric mark a text sort would put a reading of 10000 before
          // 900.
          row.AddNumericSortColumn(static_cast<int>(row.Cells().size()) - 1);
        }
        const std::string& total = r[6];
        row.AddCellFormatWithSortKey(total.c_str(), "%H", total.c_str());
        row.AddNumericSortColumn(static_cast<int>(row.Cells().size()) - 1);
      });
    }
  }
};

// The trip form's checks of the readings and dates, run in the browser as the fields change.
constexpr const char kTripScript[] =
    "function tripField(id) {return document.getElementById(id);}\n"
    "function doOnChangeDateEnd() {var s = tripField('104').value, e = tripField('105').value;\n"
    " if (s == '') {alert('Blank start date!'); return;} if (e == '') {alert('Blank end date!'); return;}\n"
    " if (s > e) {tripField('105').value = ''; alert('Invalid end date!');}}\n"
    "function tripReading(id, blank) {var f = tripField(id); if (f.value == '') {if (blank) alert(blank); return null;}\n"
    " if (!/^\\s*\\d+/.test(f.value)) {alert('Odometer reading must be an integer!'); return null;}\n"
    " var n = parseInt(f.value, 10); f.value = n; return n;}\n"
    "function tripTotal(start, end) {if (start == null || end == null) {tripField('108').value = ''; return;}\n"
    " if (start > end) {tripField('107').value = ''; tripField('108').value = ''; return;}\n"
    " tripField('108').value = end - start;}\n"
    "function doOnChangeOdoStart() {var s = tripReading('106', 'Blank Odometer Start reading!');\n"
    " var f = tripField('107'); if (f.value == '' || isNaN(parseInt(f.value, 10))) f.value = 0;\n"
    " tripTotal(s, parseInt(f.value, 10));}\n"
    "function doOnChangeOdoEnd() {var e = tripReading('107', 'Blank Odometer End reading!');\n"
    " var s = parseInt(tripField('106').value, 10); tripTotal(isNaN(s) ? null : s, e);}\n"
    "function EvOnLoad() {createEditableSelect(tripField('101')); createEditableSelect(tripField('102'));}\n";

// A trip has a key of its own, so editing its vehicle or dates does not change which record is
// meant. The browser script helps while typing, but OnSubmit repeats the checks and works out the
// total itself. BuildForm has to run before WriteBody, as the form base is made there.
class VehicleMileagePropPage : public LWebFormPage {
 public:
  explicit VehicleMileagePropPage(LWebRequest& request) : LWebFormPage(request, 0) {
    const LStandardTopLinks links("vehiclemileagelist", "Vehicles Mileage List",
                                  "help/vehiclemileagemainweb.html");
    m_id = StartRecordForm(*this, "Add New Vehicle Mileage", "Edit Vehicle Mileage", "vehiclemileagelist", "Record",
                           links);
    // The input attributes in WriteBody call this script's functions by name. Its EvOnLoad is run
    // by the load handler that StartRecordForm added; assigning window.onload here instead would
    // replace that handler and lose the disabling of the button.
    AddScriptText(kTripScript);
    m_opened = LOpenSessionBusiness(m_request, m_profile);
    // As on the vehicle form, the profile is read only once opened and only for a given id;
    // success fills m_stored.
    m_exists = m_opened && !m_id.empty() && ReadTripValues(m_profile, m_id.c_str(), m_stored);
  }

  // Today's date goes into both date fields first as the default for a new trip. For a stored
  // trip, LWriteFormFields then puts in the record's values, so the order of the two steps
  // matters.
  void BuildForm() override {
    LShortString today;
    LFormatDate(LCurrentTime(), today);
    SetFieldText(104, today.c_str());
    SetFieldText(105, today.c_str());
    if (!m_exists) return;
    const LTripValues& t = m_stored;
    LWriteFormFields(*this, m_profile, TripFormFields(), t);
    // Field 108 is calculated from the stored readings: 12000 and 12150 show a total of 150.
    SetFieldText(108, std::to_string(LTripTotal(t.odometerStart.c_str(), t.odometerEnd.c_str())).c_str());
    m_formBase = LFormBaseText(TripFormFields(), m_id.c_str(), m_stored, m_stored);
  }

  void WriteBody() override {
    IncludeScriptFile("combobox.js");
    WriteHiddenField("id", m_id.c_str());
    WriteHiddenField("formbase", m_formBase.c_str());
    std::vector<std::string> vehicles, customers;
    // The names are copied into vectors outside this block because rows and names end with it,
    // while WriteCombo needs them further down. Without an open business both lists stay empty and
    // the fields offer no choices.
    if (m_opened) {
      std::vector<std::vector<std::string>> rows;
      ListVehicles(m_profile, rows);
      for (const auto& row : rows) vehicles.push_back(row[0]);
      LStringList names;
      ListCustomerNames(m_profile, names, false);
      for (uint64_t i = 0; i < names.Count(); ++i) customers.emplace_back(names[i]);
    }
    WriteCombo(101, "Vehicle:", "Enter or select from the list the name of the vehicle", vehicles);
    WriteCombo(102, "Customer:", "Enter or select the customer from the list.", customers);
    WriteInput(103, "Job Code:", "Enter the job code", "");
    WriteDate(104, "Trip Start Date:", "Enter the trip start date", "");
    WriteDate(105, "Trip End Date:", "Enter the trip end date", "data-onchange=\"doOnChangeDateEnd();\"");
    WriteInput(106, "Odometer Start:", "Enter the starting odometer reading", "data-onblur=\"doOnChangeOdoStart();\"");
    WriteInput(107, "Odometer End:", "Enter the ending odometer reading", "data-onblur=\"doOnChangeOdoEnd();\"");
    WriteInput(108, "Total Mileage:", "Displays the distance based from start to end odometer reading",
               "readonly class=readonly");
    // Stored notes never start with a line break (they are trimmed), so their text may follow the
    // start tag at once.
    m_request.Printf("<tr><td><label for=109>Notes:</label></td><td><textarea name=109 id=109 rows=3 cols=24 "
                     "title='Enter the notes for this vehicle mileage record entry'>%A</textarea></td></tr>",
                     GetFieldText(109));
    m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
  }

  // The checks stop at the first failure, so a submit shows one error at a time. Only when the new
  // values pass is the trip's existence checked and the form base read.
  bool OnSubmit() override {
    if (!m_opened) return true;
    LTripValues values;
    LReadFormFields(*this, m_profile, TripFormFields(), values);
    // Only emptiness is tested here; a vehicle name that is not in the offered list passes this
    // check.
    if (values.vehicle.IsEmpty()) return Refuse(101, "Enter a vehicle name.");
    if (values.startDate.IsEmpty() || !LIsValidDateText(values.startDate.c_str()))
      return Refuse(104, "Please enter a valid start date.");
    // The dates are compared as text, which relies on a format whose text order is date order,
    // such as 2024-03-01 before 2024-03-15. Equal dates pass, so a trip may start and end on one
    // day.
    if (values.endDate.IsEmpty() || !LIsValidDateText(values.endDate.c_str()) ||
        strcmp(values.endDate.c_str(), values.startDate.c_str()) < 0)
      return Refuse(105, "Please enter a valid end date.");
    const std::string start = values.odometerStart.c_str(), end = values.odometerEnd.c_str();
    if (start.empty()) return Refuse(106, "Blank Odometer Start reading!");
    // Only a leading minus sign is refused here. A start reading of 0 passes.
    if (start[0] == '-') return Refuse(106, "Odometer start cannot be negative.");
    if (end.empty()) return Refuse(107, "Blank Odometer End reading!");
    if (end[0] == '-') return Refuse(107, "Odometer end must be greater than zero.");
    // The total is the server's own: the difference of the readings, whatever field 108 held.
    const int64_t total = LTripTotal(start.c_str(), end.c_str());
    // Start 500 and end 480 give a total below zero, an error on the end reading. 500 and 500 give
    // 0, an error on the total. 500 and 501 give 1, the smallest total that is accepted.
    if (total < 0) return Refuse(107, "Invalid odometer readings.");
    if (total < 1) return Refuse(108, "Total mileage must be greater than zero.");
    // A new trip leaves values.key as it was. Unlike the vehicle form, a trip that has gone gets
    // an error message here instead of ending the form silently.
    if (!m_id.empty()) {
      if (!m_exists) return Refuse(101, "Invalid record.");
      values.key = m_id.c_str();
      // The posted form base goes to SaveTrip with the new values. If it cannot be read back,
      // nothing is saved.
      if (!ReadPostedFormBase(m_id.c_str(), "trip", values.formBase)) return false;
    }
    const LOperationOutcome outcome = SaveTrip(m_profile, values);
    if (!outcome.IsSaved())
      return LShowFormOutcome(*this, m_profile, outcome, LFormOutcomeFields(TripFormFields()));
    return true;
  }

 private:
  // Always returns false, so that OnSubmit can set the error and leave in one statement.
  bool Refuse(int id, const char* message) {
    SetFieldError(id, message);
    return false;
  }
  // The attributes are printed as they stand (%s), so callers pass fixed markup and never values
  // from a record or request. The number serves as the input's name, under which it is posted, and
  // as its id, by which the script finds it.
  void WriteInput(int id, const char* label, const char* title, const char* attributes) {
    m_request.Printf("<tr><td><label for=%d>%H</label></td><td><input type=text name=%d id=%d value='%A' size=24 "
                     "title='%A' %s></td></tr>",
                     id, label, id, id, GetFieldText(id), title, attributes);
  }
  // The first Printf leaves the span and the cell open so that the date picker button lands beside
  // the input; the last one closes them. As in WriteInput, the attributes are fixed markup.
  void WriteDate(int id, const char* label, const char* title, const char* attributes) {
    m_request.Printf("<tr><td><label for=%d>%H</label></td><td><span class=datefield><input type=text name=%d id=%d "
                     "value='%A' maxlength=15 size=15 title='%A' %s>",
                     id, label, id, id, GetFieldText(id), title, attributes);
    WriteDatePickerButton(id);
    m_request.Printf("</span></td></tr>");
  }
  // The choices are suggestions: the field is a plain text input, so a name outside the list can
  // be typed and posted.
  void WriteCombo(int id, const char* label, const char* title, const std::vector<std::string>& choices) {
    m_request.Printf("<tr><td><label for=%d>%H</label></td><td><input type=text name=%d id=%d value='%A' size=22 "
                     "title='%A' selectBoxOptions=\"%s\"></td></tr>",
                     id, label, id, id, GetFieldText(id), title, LJoinedChoices(choices).c_str());
  }

  std::string m_id, m_formBase;
  LProfile m_profile;
  LTripValues m_stored;
  bool m_opened = false;
  bool m_exists = false;
};

// ---- The mileage report form ----

// The report kind of each radio button.
constexpr std::pair<int, int> kMileageReportTypes[] = {{200, 24}, {201, 25}, {202, 26}};

// The form collects a period and a report kind and hands them on as parameters; it makes no report
// itself. The browser gets the dates of all the periods with the page, so choosing one needs no
// further request.
class MileageReportsPage : public LWebFormPage {
 public:
  explicit MileageReportsPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetReportForm("Mileage Reports", "generatereportperiod", "help/mileagereport.html");
    m_opened = LOpenSessionBusiness(m_request, m_profile);
  }

  void BuildForm() override {
    LReportPeriod month;
    // Without an open business, or when the initial item yields no period, the date fields are not
    // filled here.
    if (m_opened && LMileagePeriodOfItem(m_profile, kMileagePeriodInitialItem, LCurrentTime(), &month)) {
      LShortString text;
      LFormatDate(month.start, text);
      SetFieldText(101, text.c_str());
      LFormatDate(month.end, text);
      SetFieldText(102, text.c_str());
    }
    SetFieldText(100, "0");
    // One report is chosen from the start: radio 200, which kMileageReportTypes maps to kind 24.
    SetRadioChecked(200, true);
  }

  void WriteBody() override {
    // The dates of each period, worked out here, fill the date fields when a period is chosen.
    LLongString periods;
    // Entry 0 is a blank pair, so that an entry's index equals the selectedIndex of the list.
    // generateRequest returns on a blank start date, so choosing item 0 leaves the typed dates
    // alone.
    periods.Append("var mileagePeriods = [['', '']");
    LShortString start, end;
    for (int item = 1; item < kMileagePeriodItemCount; ++item) {
      LReportPeriod period;
      // Both texts are cleared in each round because an item without a period skips the
      // formatting; it would otherwise repeat the dates of the item before it.
      start.Clear();
      end.Clear();
      if (m_opened && LMileagePeriodOfItem(m_profile, item, LCurrentTime(), &period)) {
        LFormatDate(period.start, start);
        LFormatDate(period.end, end);
      }
      // An entry is added even when there are no dates. Skipping it would shift the later ones:
      // choosing item 3 has to find the pair that the third round added.
      periods.AppendFormat(", ['%J', '%J']", start.c_str(), end.c_str());
    }
    periods.Append("];\nfunction generateRequest(index) {var s = document.getElementsByName('100')[0];\n"
                   " var p = mileagePeriods[s.selectedIndex]; if (!p || p[0] == '') return;\n"
                   " document.getElementById('101').value = p[0]; document.getElementById('102').value = p[1];}\n");
    AddScriptText(periods.c_str());
    // The list takes the same item count as the loop above, which keeps list and script array
    // equally long.
    std::vector<std::string> items(kMileagePeriodItems, kMileagePeriodItems + kMileagePeriodItemCount);
    WriteChoiceList(100, "Select Period:", items, "data-onchange=\"generateRequest(1);\"");
    // The first pair spells out its type because the bare braces of the second take theirs from
    // it; without it the loop would not compile.
    for (const auto& [id, label] : {std::pair<int, const char*>{101, "Start Date:"}, {102, "End Date:"}}) {
      m_request.Printf("<tr><td>");
      WriteDateField(id, label, GetFieldText(id), GetFieldTitle(id));
      m_request.Printf("</td></tr>");
    }
    // The shared name rbg2 makes the three buttons exclude one another. Their ids have to match
    // those in kMileageReportTypes, where OnSubmit looks up the report kind.
    for (const auto& [id, label] : {std::pair<int, const char*>{200, "Vehicle Mileage Summary"},
                                    {201, "Detailed Mileage Report"}, {202, "Vehicle Mileage Customer Report"}})
      m_request.Printf("<tr><td colspan=2><label class=check><input type=radio name=rbg2 id=%d value=%d%s>%H</label>"
                       "</td></tr>",
                       id, id, IsRadioChecked(id) ? " checked" : "", label);
  }

  bool OnSubmit() override {
    const std::string start = GetFieldTextTrimmed(101), end = GetFieldTextTrimmed(102);
    // The order is tested only when both dates are given, so a period with an empty side is not
    // refused for its order. The comparison is by text, as on the trip form, and equal dates pass
    // as a period of one day.
    if (!LIsValidDateText(start.c_str()) || !LIsValidDateText(end.c_str()) ||
        (!start.empty() && !end.empty() && end < start)) {
      SetFieldError(101, "End date needs to be after start date.");
      return false;
    }
    // The kind stays 0 when none of the listed buttons is checked; with 201 checked it becomes 25.
    int reportType = 0;
    for (const auto& [id, type] : kMileageReportTypes)
      if (IsRadioChecked(id)) reportType = type;
    LStringMap parameters;
    parameters.Set("reportType", std::to_string(reportType).c_str());
    parameters.Set("outputType", "pdf");
    // The profile comes from the session and not from the form, so a posted value cannot choose
    // another business.
    parameters.Set("profile", m_request.Session().GetValue("profile"));
    parameters.Set("periodStart", start.c_str());
    parameters.Set("periodEnd", end.c_str());
    // The result of handing the parameters over is the result of the submit.
    return LHandOverPeriodReport(*this, parameters);
  }

 private:
  LProfile m_profile;
  bool m_opened = false;
};

}  // namespace

void HandleVehicleList(LWebRequest& request) { LServeWebPage<VehicleListPage>(request); }

void HandleVehicleProp(LWebRequest& request) { LServeWebPage<VehiclePropPage>(request); }

void HandleVehicleMileageList(LWebRequest& request) { LServeWebPage<VehicleMileageListPage>(request); }

void HandleVehicleMileageProp(LWebRequest& request) { LServeWebPage<VehicleMileagePropPage>(request); }

void HandleMileageReports(LWebRequest& request) { LServeWebPage<MileageReportsPage>(request); }
