// Tests of windows skinned by the program's own start-up path: the library
// mapped from the program's image, released after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "skin/SkinAttach.h"

struct SkinWindowTest : ::testing::Test {
  void SetUp() override {
    SkinStartupCreate();
    SkinStartupLoad();
    ASSERT_NE(g_skinModule->BaseAddress(), 0u);
  }
  void TearDown() override { SkinRelease(); }

  // Whether `address` lies in the mapped library's image.
  bool InLibrary(LONG_PTR address) {
    const std::uintptr_t base = g_skinModule->BaseAddress();
    return static_cast<std::uintptr_t>(address) - base < 0x100000;
  }
};
