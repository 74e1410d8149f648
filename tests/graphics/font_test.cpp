#include "graphics/font.h"

#include <gtest/gtest.h>

#include "graphics/font_config.h"
#include "graphics/text.h"

TEST(LGuiFont, Placeholder) {
  LGuiFont font;
  EXPECT_TRUE(font.CreateFont("Helvetica", false, false, 0, 12));
  EXPECT_FALSE(font.m_systemFont);
}
