// Every registered form's field table against its values type: each member is a field of the
// table or listed as not shown, once.
#include "web/pages/form_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(FormTables, EveryRegisteredTableCoversEveryMemberOfItsValues) {
  const std::vector<LFormTableLayout> layouts = LRegisteredFormLayouts();
  ASSERT_FALSE(layouts.empty());
  for (const LFormTableLayout& layout : layouts) {
    SCOPED_TRACE(layout.values);
    EXPECT_GT(layout.members, 1u);
    EXPECT_EQ(LFormLayoutFaults(layout), std::vector<std::string>{});
  }
}

}  // namespace
