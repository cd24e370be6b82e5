// The texts of a pack download: the link cut, the status and caption texts.
#include <gtest/gtest.h>

#include "download/PackTexts.h"

namespace {

TEST(PackTexts, LinkLosesExactlyTheTailBytes) {
  const std::string tail = "' target='_blank'>点击";  // 18 + 4 GBK bytes
  ASSERT_EQ(tail.size(), 22u);
  EXPECT_EQ(download::LinkFromCapture("http://h/down/1/telecom.rar" + tail), "http://h/down/1/telecom.rar");
  EXPECT_EQ(download::LinkFromCapture("x" + tail), "x");
  EXPECT_EQ(download::LinkFromCapture(tail), "");
  EXPECT_EQ(download::LinkFromCapture(tail.substr(1)), "");
  EXPECT_EQ(download::LinkFromCapture(""), "");
  // Bytes, not characters: a GBK character at the cut is split.
  EXPECT_EQ(download::LinkFromCapture("图" + std::string(21, 'a')), "\xCD");
}

TEST(PackTexts, StatusAndCaptionTexts) {
  EXPECT_EQ(download::ProgressText(37), "进度：37%");
  EXPECT_EQ(download::ProgressText(0), "进度：0%");
  EXPECT_EQ(download::ProgressText(100), "进度：100%");
  EXPECT_EQ(download::QueueCaption(3, 40), "全部下载3/40");
}

TEST(PackTexts, OnlyACompletedTransferCountsAsCompletion) {
  EXPECT_TRUE(download::IsCompletionReport(5000, 5000, 100));
  EXPECT_TRUE(download::IsCompletionReport(0, 0, 100));      // an empty archive, put in place
  EXPECT_FALSE(download::IsCompletionReport(0, 5000, 100));  // failed after every byte arrived
  EXPECT_FALSE(download::IsCompletionReport(5000, 2500, 50));
  EXPECT_FALSE(download::IsCompletionReport(0, 0, 0));
}

}  // namespace
