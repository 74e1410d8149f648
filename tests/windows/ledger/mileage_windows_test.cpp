// The mileage windows driven headless: a vehicle added from the vehicle list and refused under a
// name taken; a trip recorded from the trip list (its total from the readings, a refusal at the
// odometer), the vehicle list's View trips and its delete that asks about the vehicle's trips.
#include "windows/ledger/mileage_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"

namespace {

namespace D = LMileageDialogIds;
namespace M = LMileageListIds;

class MileageWindowsTest : public LSalesWindowTest {
 protected:
  // Runs a list window modally with step as its script. The steps leave the list open, so the
  // second callable closes it with Cancel, which lets Run return.
  template <class T>
  void RunList(T& window, const std::function<void(T*)>& step) {
    // The script has to be queued before Run, because Run does not return until the window is
    // closed.
    this->template ScriptModal<T>(step, [](T* w) { w->EndDialog(kLCmdCancel); });
    window.Run(nullptr);
  }
};

TEST_F(MileageWindowsTest, AVehicleIsAddedFromTheListAndANameTakenIsRefused) {
  LVehicleListWindow list(m_profile, false);
  RunList<LVehicleListWindow>(list, [this](LVehicleListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Vehicle List");
    // The dialog's script is queued ahead of the Add command: SendCommandNow runs the whole dialog
    // before it returns, so the list can be checked on the very next line.
    ScriptModal<LDialogBase>([](LDialogBase* d) {
      EXPECT_EQ(d->m_platformWindow->Title(), "New Vehicle");
      // The blanks around the name are deliberate: the row and the stored record are both expected
      // under "Blue Van", so saving has to trim them.
      LSetControlText(d, D::kVehicleName, "  Blue Van ");
      // The description is still empty here. The refusal keeps the dialog open, and the same
      // dialog is then completed and accepted.
      d->SendCommandNow(kLCmdOK, 0);
      EXPECT_EQ(d->BubbleTipText(), "Vehicle description cannot be blank");
      LSetControlText(d, D::kVehicleDescription, "Delivery van");
      d->SendCommandNow(kLCmdOK, 0);
      EXPECT_FALSE(d->IsOpen());
    });
    w->SendCommandNow(M::kCmdAdd, 0);
    EXPECT_EQ(LTestListColumn(w, M::kList, 0), (std::vector<std::string>{"Blue Van"}));
    // Both fields are filled this time, so the name taken is the sole ground for refusal.
    ScriptModal<LDialogBase>([](LDialogBase* d) {
      LSetControlText(d, D::kVehicleName, "Blue Van");
      LSetControlText(d, D::kVehicleDescription, "Another");
      d->SendCommandNow(kLCmdOK, 0);
      EXPECT_TRUE(d->IsOpen());
      EXPECT_EQ(d->BubbleTipText(), "A vehicle with this name already exists. Please choose a different name");
    });
    w->SendCommandNow(M::kCmdAdd, 0);
    // No trips yet: View trips says so and opens nothing.
    LListViewSelectRow(w, M::kList, 0);
    LHeadlessDriver::Settle();
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(M::kCmdViewTrips, 0);
  });
  // A fatal check, since back() on an empty list of alerts would be undefined.
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().title, "No Recorded Trips");
  EXPECT_EQ(Field("Vehicles", "Blue Van", "Description"), "Delivery van");
}

// The two windows run in turn on one profile, and the second half depends on the truck and the
// trip left by the first.
TEST_F(MileageWindowsTest, ATripIsRecordedFromTheTripListAndTheVehicleGoesWithItsTripsAfterTwoQuestions) {
  LMileageListWindow trips(m_profile, "");
  RunList<LMileageListWindow>(trips, [this](LMileageListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Vehicle Mileage List");
    ScriptModal<LDialogBase>([](LDialogBase* d) {
      EXPECT_EQ(d->m_platformWindow->Title(), "Add Vehicle Mileage");
      LComboBoxSetText(d, D::kVehicle, "Truck");
      LComboBoxSetText(d, D::kCustomer, "Acme");
      LSetControlText(d, D::kJobCode, "J-7");
      LTime start = 0;
      LParseDate(&start, "2026-11-03");
      LDatePickerSetTime(d, D::kStartDate, start);
      // Setting the picker from code is followed by the command for a changed start. Only the
      // start date is entered, yet columns 4 and 5 are both expected to show 2026-11-03, so the
      // end date follows it.
      d->SendCommandNow(D::kCmdStartChanged, 0);
      LSetControlText(d, D::kOdometerStart, "1000");
      // Equal readings give 1000 - 1000 = 0, which is refused; 1250 then gives 250, the total
      // expected in column 6.
      LSetControlText(d, D::kOdometerEnd, "1000");
      d->SendCommandNow(kLCmdOK, 0);
      EXPECT_TRUE(d->IsOpen());
      EXPECT_EQ(d->BubbleTipText(), "Odometer total must be greater than zero.");
      LSetControlText(d, D::kOdometerEnd, "1250");
      d->SendCommandNow(kLCmdOK, 0);
      EXPECT_FALSE(d->IsOpen()) << d->BubbleTipText();
    });
    w->SendCommandNow(M::kCmdAdd, 0);
    ASSERT_EQ(LListViewGetRowCount(w, M::kList), 1);
    EXPECT_EQ(LTestListColumn(w, M::kList, 1), (std::vector<std::string>{"Truck"}));
    EXPECT_EQ(LTestListColumn(w, M::kList, 4), (std::vector<std::string>{"2026-11-03"}));
    EXPECT_EQ(LTestListColumn(w, M::kList, 5), (std::vector<std::string>{"2026-11-03"}));
    EXPECT_EQ(LTestListColumn(w, M::kList, 6), (std::vector<std::string>{"250"}));
  });
  // The vehicle was made by the trip; deleting it asks twice and takes its trip.
  LVehicleListWindow vehicles(m_profile, false);
  RunList<LVehicleListWindow>(vehicles, [this](LVehicleListWindow* w) {
    EXPECT_EQ(LTestListColumn(w, M::kList, 0), (std::vector<std::string>{"Truck"}));
    LListViewSelectRow(w, M::kList, 0);
    LHeadlessDriver::Settle();
    // Both answers are queued first, in the order of the questions, because the single delete
    // command asks the two before it returns.
    m_backend->ScriptAlertAnswer(0);  // "Delete Vehicle"
    m_backend->ScriptAlertAnswer(0);  // "Delete Associated Mileage"
    w->SendCommandNow(M::kCmdDelete, 0);
    EXPECT_EQ(LListViewGetRowCount(w, M::kList), 0);
  });
  // Exactly two alerts also shows that the odometer refusal came as a bubble tip and not as a
  // message box. The check is fatal because the next line reads the second alert.
  ASSERT_EQ(m_backend->ShownAlerts().size(), 2u);
  EXPECT_EQ(m_backend->ShownAlerts()[1].title, "Delete Associated Mileage");
  // The stored records are counted as well, since an empty vehicle list alone would not show that
  // the trip went too.
  EXPECT_EQ(Count("Mileage"), 0u);
  EXPECT_EQ(Count("Vehicles"), 0u);
}

}  // namespace
