// Associated data, the window of a view, and the type-code registry.
#include "platform/views/associated_data.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/views/view.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

namespace {

const char kKey = 0;
const char kOtherKey = 0;

using AssociatedDataTest = HeadlessTest;

TEST_F(AssociatedDataTest, ValuesAndObjectsUnderKeys) {
  EXPECT_EQ(LAssociatedData::GetDataForObject(nullptr, &kKey), 0u);
  LAssociatedData::SetDataForObject(5, nullptr, &kKey);  // nothing happens

  LCocoaView* view = new LCocoaView({0, 0, 1, 1});
  LAssociatedData::SetDataForObject(0x123456789ABCull, view, &kKey);
  EXPECT_EQ(LAssociatedData::GetDataForObject(view, &kKey), 0x123456789ABCull);
  EXPECT_EQ(LAssociatedData::GetDataForObject(view, &kOtherKey), 0u);
  // 0 is a stored value: the holder is still there.
  LAssociatedData::SetDataForObject(0, view, &kKey);
  EXPECT_EQ(LAssociatedData::GetDataForObject(view, &kKey), 0u);
  LCocoaObject* holder = LAssociatedData::GetDataDirect(view, &kKey);
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder->AsAssociatedData(), nullptr);

  // A direct association is the object itself, retained until it is removed.
  LCocoaView* other = new LCocoaView({0, 0, 1, 1});
  LAssociatedData::SetDataDirect(other, view, &kOtherKey);
  EXPECT_EQ(LAssociatedData::GetDataDirect(view, &kOtherKey), other);
  EXPECT_EQ(other->RetainCount(), 2);
  EXPECT_EQ(LAssociatedData::GetDataForObject(view, &kOtherKey), 0u);
  LAssociatedData::SetDataDirect(nullptr, view, &kOtherKey);
  EXPECT_EQ(LAssociatedData::GetDataDirect(view, &kOtherKey), nullptr);
  EXPECT_EQ(other->RetainCount(), 1);

  LAssociatedData::SetDataForObject(9, view);
  EXPECT_EQ(LAssociatedData::GetDataForObject(view), 9u);
  other->Release();
  view->Release();
}

TEST_F(AssociatedDataTest, TheWindowOfAViewIsFoundAboveTheView) {
  RecordingWindow outer, inner;
  outer.Open();
  inner.Open();
  // An embedded window's content view inside the outer one.
  LCocoaView* innerContent = inner.m_view;
  innerContent->Retain();
  outer.m_view->AddSubview(innerContent);
  LCocoaView* control = new LCocoaView({0, 0, 5, 5});
  innerContent->AddSubview(control);
  EXPECT_EQ(LFindWindowOfView(control), &inner);
  // Not its own window: the search starts at the superview.
  EXPECT_EQ(LFindWindowOfView(innerContent), &outer);
  EXPECT_EQ(LFindWindowOfView(outer.m_view), nullptr);
  control->Release();
  innerContent->RemoveFromSuperview();
  innerContent->Release();
  inner.Destroy();
  outer.Destroy();
}

TEST_F(AssociatedDataTest, TypeCodesAreStableAndNeverReused) {
  uint32_t a = LGetTypeCode("org.example.a");
  uint32_t b = LGetTypeCode("org.example.b");
  uint32_t c = LGetTypeCode("org.example.c");
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, a + 2);
  EXPECT_EQ(LGetTypeCode("org.example.b"), b);
  EXPECT_STREQ(LGetTypeName(b), "org.example.b");
  EXPECT_STREQ(LGetTypeName(0), "");
  EXPECT_STREQ(LGetTypeName(0x7fffffff), "");
  EXPECT_STREQ(LGetTypeName(kLFileUrlTypeCode), kLFileUrlTypeName);
  // Names are cut to 259 bytes: two that agree that far share one entry.
  std::string longA(300, 'x'), longB = std::string(259, 'x') + "different";
  EXPECT_EQ(LGetTypeCode(longA.c_str()), LGetTypeCode(longB.c_str()));
  LSetTypeCode(LGetTypeCodeList(), "org.example.a", 4242);
  EXPECT_EQ(LGetTypeCode("org.example.a"), 4242u);
}

}  // namespace
